#include "SelShape.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <climits>
#include <optional>

#include "QtTranslation.h"

namespace {

// Position and size of the box along one axis. Steps are computed wide so that no bound the
// owner sets can overflow them.
struct TSpan {
    long long Pos;
    long long Size;
};

// The top or left edge moved by d, stopped at the minimum position; nothing when the box
// would fall below its minimum size.
std::optional<TSpan> NearEdge(TSpan span, long long d, long long minPos, long long minSize) {
    if (span.Pos + d < minPos)
        d = minPos - span.Pos;
    if (span.Size - d < minSize)
        return std::nullopt;
    return TSpan{span.Pos + d, span.Size - d};
}

// The change of size when the bottom or right edge moves by d, stopped at the bound; nothing
// when the box would fall below its minimum size.
std::optional<long long> FarEdge(TSpan span, long long d, long long minSize, long long bound) {
    if (span.Size + d < minSize)
        return std::nullopt;
    return std::min(d, bound - span.Pos - span.Size);
}

// A move by d, first held at the minimum position, then at the bound: a box larger than its
// bounds ends flush with the bound.
long long MoveStep(TSpan span, long long d, long long minPos, long long bound) {
    d = std::max(d, minPos - span.Pos);
    return std::min(d, bound - span.Pos - span.Size);
}

// Without a parent only the bounds the owner sets hold the box.
constexpr long long kUnbounded = LLONG_MAX / 4;

int ToInt(long long value) {
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

QPainter::CompositionMode CompositionOf(TPenMode mode) {
    switch (mode) {
        case pmXor:
            return QPainter::RasterOp_SourceXorDestination;
        case pmNot:
            return QPainter::RasterOp_NotDestination;
        default:
            return QPainter::CompositionMode_SourceOver;
    }
}

Qt::PenStyle PenStyleOf(TPenStyle style) {
    switch (style) {
        case psDash:
            return Qt::DashLine;
        case psDot:
            return Qt::DotLine;
        case psDashDot:
            return Qt::DashDotLine;
        case psDashDotDot:
            return Qt::DashDotDotLine;
        case psClear:
            return Qt::NoPen;
        default:
            return Qt::SolidLine;
    }
}

}  // namespace

TSelShape::TSelShape(QWidget* parent) : QWidget(parent) {
    // Zones and cursors follow the pointer even without a button held.
    setMouseTracking(true);
    resize(65, 65);
}

void TSelShape::SetLeft(int left) {
    move(left, y());
}

void TSelShape::SetTop(int top) {
    move(x(), top);
}

void TSelShape::SetWidth(int width) {
    resize(width, height());
}

void TSelShape::SetHeight(int height) {
    resize(width(), height);
}

void TSelShape::SetPen(const TPen& pen) {
    pen_ = pen;
    update();
}

void TSelShape::SetBrush(const TBrush& brush) {
    brush_ = brush;
    update();
}

// The outline lies inside the control's area; the brush fills what it encloses.
void TSelShape::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(CompositionOf(pen_.Mode));
    const bool outlined = pen_.Style != psClear;
    const int penWidth = outlined ? std::max(pen_.Width, 1) : 0;
    if (brush_.Style == bsSolid)
        painter.fillRect(rect().adjusted(penWidth, penWidth, -penWidth, -penWidth),
                         QColorOf(brush_.Color));
    if (!outlined)
        return;
    QPen pen(QColorOf(pen_.Color), penWidth, PenStyleOf(pen_.Style), Qt::FlatCap, Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const qreal inset = penWidth / 2.0;
    painter.drawRect(QRectF(inset, inset, width() - penWidth, height() - penWidth));
}

void TSelShape::mousePressEvent(QMouseEvent* event) {
    const auto button = MouseButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    TShiftState shift = ShiftStateOf(event->modifiers(), event->buttons());
    if (event->type() == QEvent::MouseButtonDblClick)
        shift.Include(ssDouble);
    const QPoint point = event->position().toPoint();
    MouseDown(*button, shift, point.x(), point.y());
}

void TSelShape::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point =
        dragging_ ? Confined(event->position().toPoint()) : event->position().toPoint();
    MouseMove(ShiftStateOf(event->modifiers(), event->buttons()), point.x(), point.y());
}

void TSelShape::mouseReleaseEvent(QMouseEvent* event) {
    const auto button = MouseButtonOf(event->button());
    if (!button) {
        event->ignore();
        return;
    }
    const QPoint point =
        dragging_ ? Confined(event->position().toPoint()) : event->position().toPoint();
    MouseUp(*button, ShiftStateOf(event->modifiers(), event->buttons()), point.x(), point.y());
}

void TSelShape::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseDown)
        OnMouseDown(this, button, shift, x, y);
    // The zone stays the one the last movement left: a press does not recompute it.
    dragging_ = true;
    startX_ = x;
    startY_ = y;
}

void TSelShape::MouseMove(TShiftState shift, int x, int y) {
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
    if (dragging_)
        Drag(x - startX_, y - startY_);
    else
        zone_ = ZoneAt(x, y);
    zone_ = Restricted(zone_);
    switch (zone_) {
        case zTop:
        case zBottom:
            setCursor(Qt::SizeVerCursor);
            break;
        case zLeft:
        case zRight:
            setCursor(Qt::SizeHorCursor);
            break;
        case zTopRight:
        case zBottomLeft:
            setCursor(Qt::SizeBDiagCursor);
            break;
        case zTopLeft:
        case zBottomRight:
            setCursor(Qt::SizeFDiagCursor);
            break;
        default:
            setCursor(Qt::ArrowCursor);
            break;
    }
}

void TSelShape::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (OnMouseUp)
        OnMouseUp(this, button, shift, x, y);
    dragging_ = false;
}

// This platform cannot clip the pointer, so while dragging the pointer position is held
// inside the parent's area instead.
QPoint TSelShape::Confined(QPoint point) const {
    const QWidget* parent = parentWidget();
    if (parent == nullptr)
        return point;
    const QPoint inParent = mapToParent(point);
    const QPoint held(std::clamp(inParent.x(), 0, std::max(parent->width() - 1, 0)),
                      std::clamp(inParent.y(), 0, std::max(parent->height() - 1, 0)));
    return mapFromParent(held);
}

// The edge tests include SizeSense itself; where the columns or rows overlap, left and top win.
TSelShape::TZone TSelShape::ZoneAt(int x, int y) const {
    const int s = SizeSense;
    const auto row = [&](TZone top, TZone middle, TZone bottom) {
        if (y <= s)
            return top;
        return s < Height() - y ? middle : bottom;
    };
    if (x <= s)
        return row(zTopLeft, zLeft, zBottomLeft);
    if (s < Width() - x)
        return row(zTop, zInside, zBottom);
    return row(zTopRight, zRight, zBottomRight);
}

TSelShape::TZone TSelShape::Restricted(TZone zone) const {
    if (!SelOption.Contains(ResizeX)) {
        if (zone == zLeft || zone == zRight)
            zone = zInside;
        else if (zone == zTopRight || zone == zTopLeft)
            zone = zTop;
        else if (zone == zBottomRight || zone == zBottomLeft)
            zone = zBottom;
    }
    if (!SelOption.Contains(ResizeY)) {
        if (zone == zTop || zone == zBottom)
            zone = zInside;
        else if (zone == zTopRight || zone == zBottomRight)
            zone = zRight;
        else if (zone == zTopLeft || zone == zBottomLeft)
            zone = zLeft;
    }
    return zone;
}

void TSelShape::Drag(int dx, int dy) {
    if (zone_ == zTop || zone_ == zTopRight || zone_ == zTopLeft)
        TopEdge(dy);
    else if (zone_ == zBottom || zone_ == zBottomRight || zone_ == zBottomLeft)
        BottomEdge(dy);
    if (zone_ == zLeft || zone_ == zTopLeft || zone_ == zBottomLeft)
        LeftEdge(dx);
    else if (zone_ == zRight || zone_ == zTopRight || zone_ == zBottomRight)
        RightEdge(dx);
    if (zone_ == zInside)
        MoveBy(dx, dy);
}

// The box moves under the pointer, so the start point stays where it is.
void TSelShape::TopEdge(int d) {
    if (const auto span = NearEdge({Top(), Height()}, d, MinTop, MinHeight)) {
        SetTop(ToInt(span->Pos));
        SetHeight(ToInt(span->Size));
    }
}

void TSelShape::BottomEdge(int d) {
    if (const auto grow = FarEdge({Top(), Height()}, d, MinHeight, LowerBound())) {
        SetHeight(ToInt(Height() + *grow));
        startY_ = ToInt(startY_ + *grow);
    }
}

void TSelShape::LeftEdge(int d) {
    if (const auto span = NearEdge({Left(), Width()}, d, MinLeft, MinWidth)) {
        SetLeft(ToInt(span->Pos));
        SetWidth(ToInt(span->Size));
    }
}

void TSelShape::RightEdge(int d) {
    if (const auto grow = FarEdge({Left(), Width()}, d, MinWidth, RightBound())) {
        SetWidth(ToInt(Width() + *grow));
        startX_ = ToInt(startX_ + *grow);
    }
}

void TSelShape::MoveBy(int dx, int dy) {
    if (SelOption.Contains(MoveY))
        SetTop(ToInt(Top() + MoveStep({Top(), Height()}, dy, MinTop, LowerBound())));
    if (SelOption.Contains(MoveX))
        SetLeft(ToInt(Left() + MoveStep({Left(), Width()}, dx, MinLeft, RightBound())));
}

// The parent's client size is read at each step: the owner may resize the parent meanwhile.
long long TSelShape::LowerBound() const {
    if (MaxBottom > MinTop)
        return MaxBottom;
    return parentWidget() != nullptr ? parentWidget()->height() : kUnbounded;
}

long long TSelShape::RightBound() const {
    if (MaxRight > MinLeft)
        return MaxRight;
    return parentWidget() != nullptr ? parentWidget()->width() : kUnbounded;
}

TSelShape* NewSelectionBox(QWidget* parent) {
    auto* box = new TSelShape(parent);
    box->setGeometry(0, 0, 100, 100);
    box->SizeSense = 5;
    box->MinWidth = 5;
    box->MinHeight = 5;
    box->MinTop = 0;
    box->MinLeft = 0;
    box->MaxBottom = 0;
    box->MaxRight = 0;
    box->SelOption = {ResizeX, ResizeY, MoveX, MoveY};
    box->SetPen({clWhite, 2, psDot, pmXor});
    box->SetBrush({clWhite, bsClear});
    return box;
}
