/*
 * Cuts a box back at a picture's edges; for example, Left 50, Width 100 and width 120 give Width
 * 70.
 */
#include "SelectionBox.h"

TSelectionBox CutBackToPicture(TSelectionBox box, int width, int height) {
    if (width >= box.Left && width < box.Left + box.Width)
        box.Width = width - box.Left;
    if (height >= box.Top && height < box.Top + box.Height)
        box.Height = height - box.Top;
    return box;
}
