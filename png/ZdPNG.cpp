/*
 * Implements the PNG picture class, which holds a colour bitmap and a mask bitmap. Loading runs
 * TZdPNGReadStream into temporary bitmaps and then copies in the values the reader reports. Saving
 * builds a TZdPNGWriteStream from the settings. Codec progress is rerouted so that listeners see
 * the picture's bitmap as the sender. After any change of content, Resynchronise brings the
 * picture's transparency flag in line with its bitmap and fires Changed once.
 */
#include "ZdPNG.h"

#include "AtomicFile.h"
#include "Picture.h"

namespace {

// While a load or save runs, the picture's progress listeners hear the codec's events with the
// picture's bitmap as sender; the bitmap's own handler is put back on every path.
class TProgressForwarding {
  public:
    // The worker's handler is saved on construction and restored in the destructor, so an
    // exception inside a load or save still puts it back. With no listener, the worker's own
    // handler stays in place.
    TProgressForwarding(TBitmap& worker, TBitmap& sender, const TProgressEvent& listener)
        : worker_(worker), saved_(worker.OnProgress) {
        if (listener)
            worker_.OnProgress = [&sender, listener](TObject*, TProgressStage stage, int pct,
                                                     bool redraw, const TRect& rect,
                                                     const std::string& message) {
                listener(&sender, stage, pct, redraw, rect, message);
            };
    }
    ~TProgressForwarding() { worker_.OnProgress = std::move(saved_); }
    TProgressForwarding(const TProgressForwarding&) = delete;
    TProgressForwarding& operator=(const TProgressForwarding&) = delete;

  private:
    TBitmap& worker_;
    TProgressEvent saved_;
};

}  // namespace

// TimeStamp starts at the current UTC time, so a new picture carries its creation time before
// anything is loaded.
TZdPNG::TZdPNG()
    : TimeStamp(CurrentUTCTimeStamp()),
      bitmap_(std::make_unique<TBitmap>()),
      alphaBitmap_(std::make_unique<TBitmap>()) {}

TZdPNG::~TZdPNG() = default;

void TZdPNG::Resize(std::optional<int> width, std::optional<int> height) {
    // An empty bitmap, such as the mask of a picture without alpha, stays empty instead of being
    // given a size. Changed fires even when neither bitmap had pixels.
    for (TBitmap* bitmap : {bitmap_.get(), alphaBitmap_.get()})
        if (!bitmap->Empty())
            bitmap->SetSize(width.value_or(bitmap->Width()), height.value_or(bitmap->Height()));
    Changed();
}

void TZdPNG::SetWidthValue(int width) {
    Resize(width, std::nullopt);
}

void TZdPNG::SetHeightValue(int height) {
    Resize(std::nullopt, height);
}

void TZdPNG::SetPaletteValue(HPALETTE palette) {
    bitmap_->SetPalette(std::move(palette));
    Changed();
}

void TZdPNG::SetTransparent(bool value) {
    // While syncing_ is set, the value comes from the bitmap itself, so it is not written back to
    // it.
    if (!syncing_ && bitmap_->Transparent != value)
        bitmap_->Transparent = value;
    if (Transparent != value) {
        Transparent = value;
        Changed();
    }
}

// Fires Changed exactly once: through SetTransparent when the two flags differ, and directly
// otherwise. PaletteModified is set in both cases.
void TZdPNG::Resynchronise() {
    PaletteModified = true;
    if (Transparent != bitmap_->Transparent) {
        syncing_ = true;
        SetTransparent(bitmap_->Transparent);
        syncing_ = false;
    } else {
        Changed();
    }
}

// Copies the saving and descriptive settings only. Password, SkipMacBinary, GIFControl, Clock, the
// event handlers, Depth, PaletteCount and HasAlpha keep their values; Assign sets HasAlpha itself.
void TZdPNG::CopySettings(const TZdPNG& source) {
    CompressionLevel = source.CompressionLevel;
    FilterType = source.FilterType;
    IDATSize = source.IDATSize;
    Interlace = source.Interlace;
    Grayscale = source.Grayscale;
    Comment = source.Comment;
    BackgroundColor = source.BackgroundColor;
    TransparentColor = source.TransparentColor;
    Gamma = source.Gamma;
    SignificantBits = source.SignificantBits;
    PhysUnit = source.PhysUnit;
    PhysX = source.PhysX;
    PhysY = source.PhysY;
    AutoTime = source.AutoTime;
    TimeStamp = source.TimeStamp;
    Chromaticity = source.Chromaticity;
}

void TZdPNG::Assign(const TPersistent* source) {
    if (source == this)
        return;
    if (const auto* png = dynamic_cast<const TZdPNG*>(source)) {
        bitmap_->Assign(png->bitmap_.get());
        alphaBitmap_->Assign(png->alphaBitmap_.get());
        HasAlpha = png->HasAlpha;
        CopySettings(*png);
    } else if (dynamic_cast<const TGraphic*>(source) != nullptr) {
        bitmap_->Assign(source);
        // The old mask belongs to the old picture.
        alphaBitmap_->Assign(nullptr);
        HasAlpha = false;
    } else {
        // The fallback returns before Resynchronise because neither bitmap was touched here.
        TGraphic::Assign(source);
        return;
    }
    Resynchronise();
}

void TZdPNG::AssignTo(TPersistent* dest) const {
    if (auto* graphic = dynamic_cast<TGraphic*>(dest)) {
        graphic->Assign(bitmap_.get());
        return;
    }
    TGraphic::AssignTo(dest);
}

void TZdPNG::Draw(TCanvas& canvas, const TRect& rect) const {
    bitmap_->Draw(canvas, rect);
}

void TZdPNG::LoadFromStream(TStream& stream) {
    // The file is decoded into new bitmaps that replace the picture only when it was read.
    TBitmap picture;
    TBitmap mask;
    TZdPNGReadStream reader;
    reader.OnRowDecode = OnRowDecode;
    reader.OnPassword = OnPassword;
    reader.Password = Password;
    reader.SkipMacBinary = SkipMacBinary;
    TZdPNGTimeStamp timeStamp;
    TZdPNGChromaticity chromaticity{};
    TZdPNGGIFControl gifControl{};
    // The reader writes into these locals rather than the picture's fields, so a read that throws
    // leaves TimeStamp, Chromaticity and GIFControl unchanged.
    reader.TimeStamp = &timeStamp;
    reader.Chromaticity = &chromaticity;
    reader.GIFControl = &gifControl;
    reader.AlphaBitmap = &mask;
    {
        // The scope closes before the content is taken, so the temporary bitmap's handler is
        // restored before TakeContent moves its pixels into the picture's bitmap.
        TProgressForwarding forwarding(picture, *bitmap_, OnProgress);
        reader.LoadFromStream(&picture, stream, 0);
    }
    bitmap_->TakeContent(picture);
    bitmap_->Transparent = picture.Transparent;
    bitmap_->TransparentColor = picture.TransparentColor;
    alphaBitmap_->TakeContent(mask);
    TimeStamp = timeStamp;
    Chromaticity = chromaticity;
    GIFControl = gifControl;
    HasAlpha = reader.HasAlpha;
    Comment = reader.Comment;
    BackgroundColor = reader.BackgroundColor;
    TransparentColor = reader.TransparentColor;
    Interlace = static_cast<uint8_t>(reader.Interlace);
    Gamma = reader.Gamma;
    PhysUnit = reader.PhysUnit;
    PhysX = reader.PhysX;
    PhysY = reader.PhysY;
    SignificantBits = reader.SignificantBits;
    Depth = reader.Depth;
    PaletteCount = reader.PaletteCount;
    Grayscale = reader.Grayscale;
    // Runs last, after every value is in, so the single Changed notification sees the complete new
    // state.
    Resynchronise();
}

std::unique_ptr<TZdPNGWriteStream> TZdPNG::MakeWriter() const {
    auto writer = std::make_unique<TZdPNGWriteStream>();
    writer->SetIDATSize(IDATSize);
    writer->CompressionLevel = CompressionLevel;
    writer->FilterType = FilterType;
    writer->Interlace = Interlace;
    writer->Grayscale = Grayscale;
    writer->Comment = Comment;
    writer->BackgroundColor = BackgroundColor;
    writer->TransparentColor = TransparentColor;
    writer->Gamma = Gamma;
    writer->SignificantBits = SignificantBits;
    writer->PhysUnit = PhysUnit;
    writer->PhysX = PhysX;
    writer->PhysY = PhysY;
    writer->AutoTime = AutoTime;
    // These point into this picture, so the writer must not outlive it; SaveToStream uses it only
    // within the call.
    writer->TimeStamp = &TimeStamp;
    writer->Chromaticity = &Chromaticity;
    writer->GIFControl = &GIFControl;
    writer->OnRowEncode = OnRowEncode;
    writer->Password = Password;
    writer->Clock = Clock;
    // Without HasAlpha the writer's AlphaBitmap is left unset, so the mask is not written even
    // when it has pixels.
    if (HasAlpha)
        writer->AlphaBitmap = alphaBitmap_.get();
    return writer;
}

void TZdPNG::SaveToStream(TStream& stream) const {
    const std::unique_ptr<TZdPNGWriteStream> writer = MakeWriter();
    // The picture's own bitmap is both the codec's worker and the reported sender.
    TProgressForwarding forwarding(*bitmap_, *bitmap_, OnProgress);
    writer->SaveToStream(*bitmap_, stream);
}

void TZdPNG::SaveToFile(const std::string& fileName) const {
    // The writer is built once before the file is opened, so anything raised while building it
    // leaves the file untouched. SaveToStream then builds its own writer.
    MakeWriter();
    TAtomicFileStream file(fileName);
    SaveToStream(file);
    // Commit is reached only when SaveToStream returned without throwing.
    file.Commit();
}

void TZdPNG::LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                     const HPALETTE& palette) {
    bitmap_->LoadFromClipboardFormat(format, data, palette);
    // The old mask belongs to the old picture.
    alphaBitmap_->Assign(nullptr);
    HasAlpha = false;
    Resynchronise();
}

void TZdPNG::SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const {
    bitmap_->SaveToClipboardFormat(format, data, palette);
}

void RegisterZdPNG() {
    // The factory makes a fresh TZdPNG for each picture opened in this format.
    TPicture::RegisterFileFormat("PNG", "PNG Format", [] { return std::make_unique<TZdPNG>(); });
}

void UnregisterZdPNG() {
    // The name given is the one ClassName() returns.
    TPicture::UnregisterGraphicClass("TZdPNG");
}
