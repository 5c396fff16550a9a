#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Classes.h"
#include "GlobalMemory.h"
#include "Graphic.h"

// Where clipboard data lives: the desktop's clipboard in the program, memory in tests.
// Formats CF_BITMAP and CF_DIB carry packed DIBs; CF_TEXT carries UTF-8 text without a
// terminating zero.
class TClipboardBackend {
  public:
    virtual ~TClipboardBackend() = default;
    virtual void Clear() = 0;
    virtual bool HasFormat(uint16_t format) const = 0;
    virtual HGLOBAL GetData(uint16_t format) const = 0;  // null when absent
    virtual void SetData(uint16_t format, const HGLOBAL& data) = 0;
};

// Holds its formats in memory, as a second program would see them on a desktop.
class TMemoryClipboardBackend : public TClipboardBackend {
  public:
    void Clear() override;
    bool HasFormat(uint16_t format) const override;
    HGLOBAL GetData(uint16_t format) const override;
    void SetData(uint16_t format, const HGLOBAL& data) override;

  private:
    HGLOBAL text_;
    HGLOBAL dib_;
};

class TClipboard : public TPersistent {
  public:
    std::string ClassName() const override { return "TClipboard"; }

    void Open();
    void Close();
    void Clear();
    bool HasFormat(uint16_t format) const;
    HGLOBAL GetAsHandle(uint16_t format) const;
    void SetAsHandle(uint16_t format, const HGLOBAL& data);
    std::string AsText() const;
    void SetAsText(const std::string& text);

    // A graphic put on the clipboard through its SaveToClipboardFormat.
    void Assign(const TPersistent* source) override;
    // Fills a graphic from the clipboard's bitmap through its LoadFromClipboardFormat.
    void AssignTo(TPersistent* dest) const override;

    // Installs a backend; returns the previous one.
    std::unique_ptr<TClipboardBackend> SetBackend(std::unique_ptr<TClipboardBackend> backend);
    TClipboardBackend& Backend() const;

  private:
    std::unique_ptr<TClipboardBackend> backend_ = std::make_unique<TMemoryClipboardBackend>();
    int openCount_ = 0;
};

// The process's clipboard; it starts on the memory backend until the program installs the
// desktop's (MakeQtClipboardBackend).
TClipboard& Clipboard();
std::unique_ptr<TClipboardBackend> MakeQtClipboardBackend();

// Opens the clipboard for one scope.
class TClipboardOpen {
  public:
    TClipboardOpen() { Clipboard().Open(); }
    ~TClipboardOpen() { Clipboard().Close(); }
    TClipboardOpen(const TClipboardOpen&) = delete;
    TClipboardOpen& operator=(const TClipboardOpen&) = delete;
};
