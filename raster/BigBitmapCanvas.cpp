#include "BigBitmapCanvas.h"

#include "BigBitmap.h"

void TBigBitmapCanvas::SetClipRgn(const HRGN& region) {
    clipRgn_ = region ? std::make_shared<TRegion>(*region) : nullptr;
    const TStripCanvases prepared(*this);
    SetupClipRgn(true);
}

void TBigBitmapCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect) {
    {
        const TStripCanvases prepared(*this);
        for (const auto& strip : bitmap_.Bitmaps()) {
            TCanvas& canvas = strip->Canvas();
            canvas.StretchBltMode = StretchBltMode;
            canvas.CopyRect(dest, source, sourceRect);
        }
    }
    bitmap_.Changed();
}

void TBigBitmapCanvas::MoveTo(int x, int y) {
    const TStripCanvases prepared(*this);
    for (const auto& strip : bitmap_.Bitmaps())
        strip->Canvas().MoveTo(x, y);
}

// Every strip draws in big-bitmap coordinates: strip k's window origin is the top row it holds.
void TBigBitmapCanvas::PrepareStrips() {
    const TBitmapArray& strips = bitmap_.Bitmaps();
    for (size_t k = 0; k < strips.size(); ++k) {
        TCanvas& canvas = strips[k]->Canvas();
        canvas.Font = Font;
        canvas.Brush = Brush;
        canvas.Pen = Pen;
        canvas.TextFlags = TextFlags;
        canvas.CopyMode = CopyMode;
        canvas.SetWindowOrg(0, static_cast<int>(k) * bitmap_.StripHeight());
    }
    if (clipRgn_)
        SetupClipRgn(false);
}

void TBigBitmapCanvas::ResetStripOrigins() {
    for (const auto& strip : bitmap_.Bitmaps())
        strip->Canvas().SetWindowOrg(0, 0);
}

// The strips take the region in big-bitmap coordinates while their origins are prepared, so
// each clips by its own part of it. Strips that already clip keep their region unless forced.
void TBigBitmapCanvas::SetupClipRgn(bool force) {
    const TBitmapArray& strips = bitmap_.Bitmaps();
    if (!clipRgn_) {
        for (const auto& strip : strips)
            strip->Canvas().SetClipRegion(nullptr);
        return;
    }
    if (strips.empty() || (!force && strips.front()->Canvas().ClipRegion()))
        return;
    for (const auto& strip : strips)
        strip->Canvas().SetClipRegion(std::make_shared<TRegion>(*clipRgn_));
}
