#pragma once

#include <QGroupBox>

// A group box drawn the way the forms' layouts expect: an etched frame whose top edge runs
// through the middle of the caption line, and the caption at the top left over that edge. The
// caption line is as high as the font's pixel size, so controls placed below it and inside the
// frame are clear of both.
class TGroupBox : public QGroupBox {
    Q_OBJECT

  public:
    using QGroupBox::QGroupBox;

  protected:
    void paintEvent(QPaintEvent* event) override;
};
