/*
 * TTrimming keeps two images: the working image at full resolution, and a shared shown picture
 * that the view displays. Open and Paste fill both. Zoom replaces only the shown picture,
 * resampled from the working image. The selection commands and field edits change Box in the shown
 * picture's coordinates, and RefreshCutOut copies Box's area from the shown picture's canvas.
 * Fields follows Box only where ShowFieldsOfBox, Open or Paste set it.
 */
#include "Trimming.h"

#include <algorithm>

#include "PictureFile.h"
#include "Zoom.h"

TTrimming::TTrimming()
    : workBitmap_(std::make_unique<TBigBitmap>()), shown_(std::make_shared<TPicture>()) {}

void TTrimming::Open(const std::string& fileName) {
    std::unique_ptr<TBitmap> picture = DecodePicture(fileName);
    // The working image must be filled before InWorkingImageFormat, which reads it to widen 15-
    // and 16-bit pictures; reversing the two lines would widen the previous picture.
    workBitmap_->Assign(picture.get());
    shown_->SetGraphic(InWorkingImageFormat(std::move(picture)));
    // A 640 × 480 picture gives a 100 × 100 box, and a 60 × 40 picture gives 60 × 40. Box.Left and
    // Box.Top are left where they were.
    Box.Width = std::min(ShownWidth(), kInitialBoxSize);
    Box.Height = std::min(ShownHeight(), kInitialBoxSize);
    Fields = {0, 0, static_cast<long double>(Box.Width), static_cast<long double>(Box.Height)};
}

void TTrimming::Paste(const TPersistent& clipboard) {
    auto picture = std::make_unique<TBitmap>();
    picture->Assign(&clipboard);
    workBitmap_->Assign(&clipboard);
    shown_->SetGraphic(InWorkingImageFormat(std::move(picture)));
    Fields = {0, 0, kInitialBoxSize, kInitialBoxSize};
}

// The working image widens the 5- and 6-bit channels of 15- and 16-bit pictures to the full
// range, where the bitmap repeats their top bits: such pictures are shown from the working
// image, so that the picture just opened or pasted and the same picture at 100 % are the same
// pixels. Other pictures have the working image's colours already.
std::unique_ptr<TBitmap> TTrimming::InWorkingImageFormat(std::unique_ptr<TBitmap> picture) const {
    const TPixelFormat format = picture->PixelFormat();
    // With no working image, or with any format other than 15- or 16-bit, the decoded bitmap is
    // shown unchanged.
    if (workBitmap_->Empty() || (format != pf15bit && format != pf16bit))
        return picture;
    auto widened = std::make_unique<TBitmap>();
    widened->Assign(workBitmap_.get());
    return widened;
}

bool TTrimming::Zoom(double factor) {
    // Nothing has been opened or pasted yet.
    if (shown_->Graphic() == nullptr)
        return false;
    // Each side is truncated, so 333 at 0.75 (249.75) gives 249.
    const int width = ZoomedSize(workBitmap_->Width(), factor);
    const int height = ZoomedSize(workBitmap_->Height(), factor);
    auto shown = std::make_unique<TBitmap>();
    shown->Allocate(width, height, pf24bit);
    // Zoom always samples the working image, so zooming in steps never resamples an already
    // resampled picture.
    ResampleBilinearInto(*workBitmap_, width, height,
                         [&](int row) { return shown->ScanLine(row); });
    shown_->SetGraphic(std::move(shown));
    return true;
}

void TTrimming::Close() {
    // Only the working image is released; shown_ keeps its graphic.
    workBitmap_->Assign(nullptr);
}

void TTrimming::ResetBox(TPoint pictureAt) {
    Box = {pictureAt.X, pictureAt.Y, kInitialBoxSize, kInitialBoxSize};
}

void TTrimming::SelectAll(TPoint pictureAt) {
    Box = {pictureAt.X, pictureAt.Y, ShownWidth(), ShownHeight()};
}

void TTrimming::BoxToOrigin() {
    Box = {0, 0, kInitialBoxSize, kInitialBoxSize};
    ShowFieldsOfBox();
}

// The box is in view coordinates, which it compares with the shown picture's size as they are.
void TTrimming::BoxReleased() {
    // With a shown width of 300, Left 250 and Width 100, the box ends at 300 with Width 50.
    Box = CutBackToPicture(Box, ShownWidth(), ShownHeight());
}

void TTrimming::ApplyField(TBoxField field, long double value) {
    const int width = ShownWidth();
    const int height = ShownHeight();
    const struct {
        TBoxField Field;
        int Limit;
        int Beyond;
        int TSelectionBox::*Side;
    } rules[] = {
        {TBoxField::X, width, width - Box.Width, &TSelectionBox::Left},
        {TBoxField::Y, height, height - Box.Height, &TSelectionBox::Top},
        {TBoxField::W, width, width, &TSelectionBox::Width},
        {TBoxField::H, height, height, &TSelectionBox::Height},
    };
    // Only a value above its limit is replaced. With width 400 and Box.Width 100, X 500 gives Left
    // 300 and W 500 gives Width 400, while X 400 stays 400. Fractions are truncated toward zero.
    for (const auto& rule : rules)
        if (rule.Field == field)
            Box.*rule.Side = static_cast<int>(value > rule.Limit ? rule.Beyond : value);
}

void TTrimming::ShowFieldsOfBox() {
    Fields = {static_cast<long double>(Box.Left), static_cast<long double>(Box.Top),
              static_cast<long double>(Box.Width), static_cast<long double>(Box.Height)};
}

std::unique_ptr<TBitmap> TTrimming::RefreshCutOut(TPoint scroll) {
    // Negative positions are pulled back to 0 before the fields show them.
    Box.Left = std::max(Box.Left, 0);
    Box.Top = std::max(Box.Top, 0);
    ShowFieldsOfBox();
    // A box starting at or past the right or bottom edge (Left 300 on a picture 300 wide) gives no
    // cut-out.
    if (ShownWidth() - Box.Left <= 0 || ShownHeight() - Box.Top <= 0)
        return nullptr;
    TBigBitmap cutOut;
    cutOut.SetBitmaps(Box.Width, Box.Height, bbpf24bit);
    // The scroll offset turns the box's view position into a position on the shown picture's
    // canvas.
    const TRect source = Bounds(Box.Left + scroll.X, Box.Top + scroll.Y, Box.Width, Box.Height);
    cutOut.Canvas().CopyRect(Rect(0, 0, Box.Width, Box.Height), shown_->Bitmap().Canvas(), source);
    auto picture = std::make_unique<TBitmap>();
    picture->Assign(&cutOut);
    return picture;
}
