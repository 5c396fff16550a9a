/*
 * Forwards clipboard calls to the installed backend and converts between the clipboard and text or
 * graphics. The memory backend keeps one text handle and one bitmap handle and ignores other
 * formats. Writers open the clipboard for their scope through TClipboardOpen and clear it before
 * storing, so earlier formats do not linger beside new data.
 */
#include "Clipboard.h"

#include <cstring>

namespace {

bool IsBitmapFormat(uint16_t format) {
    return format == CF_BITMAP || format == CF_DIB;
}

}  // namespace

void TMemoryClipboardBackend::Clear() {
    text_.reset();
    dib_.reset();
}

// The bitmap formats share one packed DIB, as the desktop converts between them.
bool TMemoryClipboardBackend::HasFormat(uint16_t format) const {
    return GetData(format) != nullptr;
}

HGLOBAL TMemoryClipboardBackend::GetData(uint16_t format) const {
    if (format == CF_TEXT)
        return text_;
    if (IsBitmapFormat(format))
        return dib_;
    return nullptr;
}

void TMemoryClipboardBackend::SetData(uint16_t format, const HGLOBAL& data) {
    if (format == CF_TEXT)
        text_ = data;
    if (IsBitmapFormat(format))
        dib_ = data;
}

void TClipboard::Open() {
    // Opens nest as a count, and an unmatched Close leaves it at zero.
    ++openCount_;
}

void TClipboard::Close() {
    if (openCount_ > 0)
        --openCount_;
}

void TClipboard::Clear() {
    Backend().Clear();
}

bool TClipboard::HasFormat(uint16_t format) const {
    return Backend().HasFormat(format);
}

HGLOBAL TClipboard::GetAsHandle(uint16_t format) const {
    return Backend().GetData(format);
}

void TClipboard::SetAsHandle(uint16_t format, const HGLOBAL& data) {
    Backend().SetData(format, data);
}

std::string TClipboard::AsText() const {
    const HGLOBAL data = GetAsHandle(CF_TEXT);
    const TGlobalLock lock(data);
    if (lock.Data() == nullptr)
        return {};
    // The text has no terminating zero, so its length comes from the block's size.
    return std::string(reinterpret_cast<const char*>(lock.Data()), GlobalSize(data));
}

void TClipboard::SetAsText(const std::string& text) {
    // The block is filled before the clipboard is opened, so running out of memory leaves the
    // clipboard as it was.
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size());
    if (!data)
        throw EOutOfMemory();
    if (!text.empty())
        std::memcpy(GlobalLock(data), text.data(), text.size());
    GlobalUnlock(data);
    const TClipboardOpen open;
    Clear();
    SetAsHandle(CF_TEXT, data);
}

void TClipboard::Assign(const TPersistent* source) {
    const auto* graphic = dynamic_cast<const TGraphic*>(source);
    if (graphic == nullptr) {
        TPersistent::Assign(source);
        return;
    }
    uint16_t format = 0;
    HGLOBAL data;
    HPALETTE palette;
    graphic->SaveToClipboardFormat(format, data, palette);
    const TClipboardOpen open;
    Clear();
    // The clipboard is cleared even when the graphic yields no data.
    if (data)
        SetAsHandle(format, data);
}

void TClipboard::AssignTo(TPersistent* dest) const {
    auto* graphic = dynamic_cast<TGraphic*>(dest);
    if (graphic == nullptr) {
        TPersistent::AssignTo(dest);
        return;
    }
    const TClipboardOpen open;
    // CF_DIB is preferred; otherwise CF_BITMAP is asked for even when absent, and the handle
    // passed may then be null.
    const uint16_t format = HasFormat(CF_DIB) ? CF_DIB : CF_BITMAP;
    graphic->LoadFromClipboardFormat(format, GetAsHandle(format), nullptr);
}

std::unique_ptr<TClipboardBackend> TClipboard::SetBackend(
    std::unique_ptr<TClipboardBackend> backend) {
    // The swap hands the old backend back to the caller, which may keep it to reinstall later.
    std::swap(backend_, backend);
    return backend;
}

TClipboardBackend& TClipboard::Backend() const {
    return *backend_;
}

TClipboard& Clipboard() {
    // Created on first use and shared by every caller, TClipboardOpen included.
    static TClipboard clipboard;
    return clipboard;
}
