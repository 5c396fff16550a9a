#pragma once

#include <QWidget>
#include <cstdint>
#include <string>

#include "Canvas.h"
#include "Classes.h"
#include "ControlEvents.h"
#include "EnumSet.h"

enum TSelOpt { ResizeX, ResizeY, MoveX, MoveY };
using TSelOptSet = TEnumSet<TSelOpt>;

// A rectangle outline that the user moves by its inside and resizes by its edges and corners.
// The owner places it in its parent's coordinates and sets its pen and brush. While a drag is
// under way the pointer is held inside the parent and the rectangle stays within its bounds
// and above its minimum size.
class TSelShape : public QWidget, public TObject {
    Q_OBJECT

  public:
    explicit TSelShape(QWidget* parent = nullptr);
    std::string ClassName() const override { return "TSelShape"; }

    int SizeSense = 5;  // width of the edge zones
    int MinWidth = 5;
    int MinHeight = 5;
    int MinTop = 0;
    int MinLeft = 0;
    int MaxBottom = 0;  // used only when above MinTop; else the parent's client height
    int MaxRight = 0;   // used only when above MinLeft; else the parent's client width
    TSelOptSet SelOption{ResizeX, ResizeY, MoveX, MoveY};

    // Raised before the box handles the mouse; OnMouseUp sees the box in its final place.
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);

    const TPen& Pen() const { return pen_; }
    void SetPen(const TPen& pen);
    const TBrush& Brush() const { return brush_; }
    void SetBrush(const TBrush& brush);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    // The part of the rectangle under the pointer.
    enum TZone : uint8_t {
        zInside,
        zTop,
        zBottom,
        zLeft,
        zRight,
        zTopRight,
        zTopLeft,
        zBottomRight,
        zBottomLeft,
    };

    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

    QPoint Confined(QPoint point) const;
    TZone ZoneAt(int x, int y) const;
    TZone Restricted(TZone zone) const;
    void Drag(int dx, int dy);
    void TopEdge(int d);
    void BottomEdge(int d);
    void LeftEdge(int d);
    void RightEdge(int d);
    void MoveBy(int dx, int dy);
    long long LowerBound() const;
    long long RightBound() const;

    TPen pen_;
    TBrush brush_{clWhite, bsClear};
    bool dragging_ = false;
    TZone zone_ = zInside;
    int startX_ = 0;
    int startY_ = 0;
};

// A box that selects in a window's picture: bounded by its parent, moved and resized in both
// directions with edge zones and a minimum size of 5 pixels, drawn as a white dotted outline
// 2 pixels wide XOR-ed over the picture, without fill. At the parent's origin, 100 × 100.
TSelShape* NewSelectionBox(QWidget* parent);
