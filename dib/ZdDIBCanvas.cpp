// Drawing into a DIB's own pixels through a DIB section.
#include "ZdDIBInternal.h"

namespace {

constexpr char kNoMemoryDC[] = "TZdDIBCanvas.Create: Cannot Create Memory DC";

TZdDIB& CanvasTarget(TZdDIB* dib) {
    if (dib == nullptr || !dib->UseFMO())
        throw EZdDIBCanvasFailed("TZdDIBCanvas.Create: Cannot Create Canvas");
    return *dib;
}

TPixelFormat SectionFormatOf(int bitCount) {
    switch (bitCount) {
        case 1:
            return pf1bit;
        case 4:
            return pf4bit;
        case 8:
            return pf8bit;
        default:
            return pf24bit;
    }
}

}  // namespace

TZdDIBSection::TZdDIBSection(TZdDIB* dib) : dib_(CanvasTarget(dib)) {
    dib_.UniqueDIB();
    const TZdInternalDIB& store = *dib_.internal_;
    const TZdDIBInfos& infos = store.DIBInfos;
    // A section holds uncompressed bottom-up rows, as this platform's bitmaps do.
    const bool fits = infos.Header.biCompression == BI_RGB && infos.Header.biHeight > 0 &&
                      infos.Memory.FileMapping() != nullptr;
    if (!fits)
        throw EOutOfResources(kNoMemoryDC);
    try {
        section_.AllocateSection(store.Width, store.Height,
                                 SectionFormatOf(infos.Header.biBitCount),
                                 ZdDIB::ShownPalette(infos), *infos.Memory.FileMapping());
    } catch (const Exception&) {
        throw EOutOfResources(kNoMemoryDC);
    }
}

TZdDIBCanvas::TZdDIBCanvas(TZdDIB* dib)
    : TZdDIBSection(dib), TCanvas(section_, [this] { return section_.View(); }) {}

TZdDIBCanvas::~TZdDIBCanvas() {
    // A DIB that came to share its store while the canvas lived has been told by the sharing.
    if (dib_.internal_->RefCount == 1)
        dib_.UpdatePaletteModified();
    dib_.Changed();
}
