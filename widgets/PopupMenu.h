#pragma once

#include <QMenu>

// A popup menu shown as the toolkit shows one: when the right button is released over a control
// it is attached to, after that control has handled the whole click, or on the keyboard's menu
// key. Opening on the press instead would swallow the release and leave a drag begun by the
// press running.
class TPopupMenu : public QMenu {
    Q_OBJECT

  public:
    explicit TPopupMenu(QWidget* parent = nullptr);

    // Shows this menu for the control; children that ignore a right click pass it on as usual.
    void Attach(QWidget* control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PopupLater(QPoint globalPosition);

    bool pending_ = false;
};
