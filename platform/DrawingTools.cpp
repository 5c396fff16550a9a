#include "DrawingTools.h"

#include <cmath>

namespace {

// a × b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

}  // namespace

int TFont::Size() const {
    return -MulDiv(height_, 72, kPixelsPerInch);
}

void TFont::SetSize(int points) {
    height_ = -MulDiv(points, kPixelsPerInch, 72);
}
