#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Classes.h"
#include "GlobalMemory.h"
#include "Palette.h"
#include "Streams.h"
#include "Types.h"

class TCanvas;

enum TProgressStage { psStarting, psRunning, psEnding };
// A long operation's report: its stage, how far it is, whether the picture should be redrawn
// now, the part of the picture concerned and what is being done.
using TProgressEvent =
    std::function<void(TObject* sender, TProgressStage stage, int percentDone, bool redrawNow,
                       const TRect& rect, const std::string& message)>;

constexpr uint16_t CF_TEXT = 1;
constexpr uint16_t CF_BITMAP = 2;
constexpr uint16_t CF_DIB = 8;

// The abstract picture: something with a size and a palette that can be loaded, saved,
// exchanged through the clipboard and drawn onto a canvas.
class TGraphic : public TPersistent {
  public:
    bool Empty() const { return GetEmpty(); }
    int Width() const { return GetWidth(); }
    int Height() const { return GetHeight(); }
    void SetWidth(int width) { SetWidthValue(width); }
    void SetHeight(int height) { SetHeightValue(height); }
    HPALETTE Palette() const { return GetPalette(); }
    void SetPalette(HPALETTE palette) { SetPaletteValue(std::move(palette)); }

    virtual void Draw(TCanvas& canvas, const TRect& rect) const = 0;
    virtual void LoadFromStream(TStream& stream) = 0;
    virtual void SaveToStream(TStream& stream) const = 0;
    virtual void LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                         const HPALETTE& palette) = 0;
    virtual void SaveToClipboardFormat(uint16_t& format, HGLOBAL& data,
                                       HPALETTE& palette) const = 0;

    void LoadFromFile(const std::string& fileName);
    virtual void SaveToFile(const std::string& fileName) const;

    bool Modified = false;
    bool PaletteModified = false;
    bool Transparent = false;
    TNotifyEvent OnChange;
    TProgressEvent OnProgress;

  protected:
    virtual bool GetEmpty() const = 0;
    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual void SetWidthValue(int width) = 0;
    virtual void SetHeightValue(int height) = 0;
    virtual HPALETTE GetPalette() const { return nullptr; }
    virtual void SetPaletteValue(HPALETTE /*palette*/) {}

    // Marks the graphic modified and raises OnChange.
    virtual void Changed();
    // For an Assign that met a source of a class it does not know: the source assigns itself
    // through AssignTo (anything but a graphic gets the inherited assignment). Returns the source
    // when it is a graphic that refused, so that the caller can draw it instead; else null.
    const TGraphic* AssignFromOtherClass(const TPersistent* source);
    void Progress(TProgressStage stage, int percentDone, bool redrawNow = false,
                  const TRect& rect = {}, const std::string& message = {});
};

using TGraphicFactory = std::function<std::unique_ptr<TGraphic>()>;
