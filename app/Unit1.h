#pragma once

#include <QMainWindow>

// The main window: the picture view with its selection box, the fields and the commands of
// trimming. Its client area is the part below the menu bar.
class TForm1 : public QMainWindow {
    Q_OBJECT
  public:
    explicit TForm1(QWidget* parent = nullptr);

    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);

  private:
    void BuildLayout();
    void FormCreate();
    int MenuBarHeight() const;
};
