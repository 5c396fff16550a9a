#pragma once

#include <QAbstractScrollArea>

// A scroll view whose children (created with Viewport() as their parent) sit in view
// coordinates: scrolling moves every child by the scroll amount, and the scroll range covers
// the extent of the children that are not hidden. Positions are clamped to the range.
class TScrollBox : public QAbstractScrollArea {
    Q_OBJECT

  public:
    explicit TScrollBox(QWidget* parent = nullptr);

    QWidget* Viewport() const { return viewport(); }

    int HorzPosition() const;
    void SetHorzPosition(int position);
    int VertPosition() const;
    void SetVertPosition(int position);

  protected:
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

  private:
    void UpdateRange();

    bool movingChildren_ = false;
    bool updatingRange_ = false;
};
