#pragma once

#include <cstdint>

#include "Graphic.h"

// The graphic base of the library's pictures: a graphic that names the clipboard format it
// exchanges and takes its picture straight from the clipboard when assigned from it.
class TZdGraphic : public TGraphic {
  public:
    virtual uint16_t ClipboardFormat() const = 0;
    // From the clipboard: its data of ClipboardFormat() through LoadFromClipboardFormat, the
    // clipboard open meanwhile. Anything else as any graphic takes it.
    void Assign(const TPersistent* source) override;
};
