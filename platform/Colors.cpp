/*
 * Maps system colours to fixed RGB values; non-negative colours pass through and unknown system
 * colours become black.
 */
#include "Colors.h"

TColor ColorToRGB(TColor color) {
    if (color >= 0)
        return color;
    switch (color) {
        case clWindowText:
            return clBlack;
        case clWindow:
            return clWhite;
        case clBtnFace:
            return RGB(0xF0, 0xF0, 0xF0);
        default:
            return clBlack;
    }
}
