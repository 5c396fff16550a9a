/*
 * Plain value types for points and half-open rectangles, with helpers that build a rectangle from
 * two corners or from a corner and a size, and an event callback type that receives its sender.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

// A rectangle from (Left, Top) to (Right, Bottom): it covers columns Left … Right − 1 and
// rows Top … Bottom − 1.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    TRect Normalized() const {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                std::max(Top, Bottom)};
    }
    // The overlap is not clamped. {0,0,10,10} with {20,0,30,10} gives {20,0,10,10}, which IsEmpty
    // reports as empty and whose Width is −10, so test the result with IsEmpty.
    TRect Intersected(const TRect& other) const {
        return {std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                std::min(Bottom, other.Bottom)};
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return {left, top, right, bottom};
}
inline TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

class TObject;
using TNotifyEvent = std::function<void(TObject* sender)>;
