#pragma once

#include <memory>
#include <string>

#include "BigBitmap.h"
#include "Bitmap.h"
#include "Picture.h"
#include "SelectionBox.h"
#include "Types.h"

// The four fields of the selection box.
enum class TBoxField { X, Y, W, H };

// What the fields X, Y, W and H hold; they need not be what the box is.
struct TFieldValues {
    long double X = 0;
    long double Y = 0;
    long double W = 100;
    long double H = 100;
    friend bool operator==(const TFieldValues&, const TFieldValues&) = default;
};

// The trimming workflow without windows: the working image (the picture as opened or pasted,
// at full resolution), the shown picture (the working image at the current zoom), the selection
// box and the values of its fields, and the operations on them: open and paste, zoom, the
// selection commands with the fields' clamps, and the cut-out. The main window passes between
// its controls and these; zdtool does the same without controls. Positions of the view enter
// as arguments: where the shown picture lies in the view, or how far the view is scrolled.
class TTrimming {
  public:
    static constexpr int kInitialBoxSize = 100;

    TTrimming();

    TBigBitmap& WorkBitmap() const { return *workBitmap_; }
    // Held together with the view that shows it.
    const std::shared_ptr<TPicture>& Shown() const { return shown_; }
    int ShownWidth() const { return shown_->Width(); }
    int ShownHeight() const { return shown_->Height(); }

    TSelectionBox Box;
    TFieldValues Fields;

    // Decodes the file as its extension says and makes it the working image and the shown
    // picture at full size; the fields go to 0, 0 and the box's size, which is the picture's
    // up to 100 (the box keeps its place). A decoder's error leaves everything as it was.
    void Open(const std::string& fileName);
    // The clipboard's picture becomes the working image and the shown picture at full size;
    // the fields go to 0, 0, 100, 100 and the box stays as it is.
    void Paste(const TPersistent& clipboard);
    // Shows the working image resampled at a factor of ZoomFactors. With nothing shown yet
    // nothing happens and false is returned.
    bool Zoom(double factor);
    // Releases the working image (the window closes).
    void Close();

    // The box at the picture's top-left corner (where the view shows it), 100 × 100.
    void ResetBox(TPoint pictureAt);
    // The box over the whole shown picture.
    void SelectAll(TPoint pictureAt);
    // The box at the view's origin, 100 × 100, and the fields showing it.
    void BoxToOrigin();
    // A box reaching past the shown picture's right or bottom edge ends at that edge.
    void BoxReleased();
    // A typed value beyond the shown picture is first brought back, a position to the
    // picture's size less the box's, a size to the picture's; then it is applied to the box.
    // Only the field's own value is tested.
    void ApplyField(TBoxField field, long double value);
    // Puts the box back inside the view's top-left edges and shows it in the fields; then the
    // boxed part of the shown picture (scrolled as given) as a 24-bit bitmap, or none when the
    // box starts beyond the picture.
    std::unique_ptr<TBitmap> RefreshCutOut(TPoint scroll);

  private:
    // The decoded or pasted picture as it is shown, with the working image's pixels where
    // their colours differ.
    std::unique_ptr<TBitmap> InWorkingImageFormat(std::unique_ptr<TBitmap> picture) const;
    void ShowFieldsOfBox();

    std::unique_ptr<TBigBitmap> workBitmap_;
    std::shared_ptr<TPicture> shown_;
};
