#include "ZdGraph.h"

#include "Clipboard.h"

void TZdGraphic::Assign(const TPersistent* source) {
    const auto* clipboard = dynamic_cast<const TClipboard*>(source);
    if (clipboard == nullptr) {
        TGraphic::Assign(source);
        return;
    }
    const TClipboardOpen open;
    // This platform's clipboard carries no palettes of its own.
    LoadFromClipboardFormat(ClipboardFormat(), clipboard->GetAsHandle(ClipboardFormat()), nullptr);
}
