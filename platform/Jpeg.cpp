/*
 * Holds one JPEG picture in two forms: the file bytes in data_ and a decoded 24-bit bitmap in
 * bitmap_. Loading a stream decodes at once, and assigning a bitmap encodes at once with the
 * current settings, which are recorded in encodedWith_. Saving writes data_, or encodes bitmap_
 * again when our own encoding's settings have since changed. Drawing and the clipboard use bitmap_
 * alone.
 */
#include "Jpeg.h"

#include "Canvas.h"
#include "JpegCodec.h"
#include "Picture.h"

// The picture is an empty 24-bit bitmap from the start, so Empty holds and saving raises until a
// picture arrives.
TJPEGImage::TJPEGImage() : bitmap_(Picture24(nullptr)) {}

TJPEGImage::~TJPEGImage() = default;

TJpegSettings TJPEGImage::Settings() const {
    return {CompressionQuality, ProgressiveEncoding, Grayscale};
}

// A 24-bit copy of a bitmap (an empty one for none).
std::unique_ptr<TBitmap> TJPEGImage::Picture24(const TBitmap* source) {
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    if (source != nullptr) {
        picture->Assign(source);
        // Assign may bring the source's own pixel format, so 24 bits is set again.
        picture->SetPixelFormat(pf24bit);
    }
    return picture;
}

void TJPEGImage::Assign(const TPersistent* source) {
    if (source == this)
        return;
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(source)) {
        // The copy is made first, so a throw here leaves every member unchanged.
        std::unique_ptr<TBitmap> picture = Picture24(jpeg->bitmap_.get());
        data_ = jpeg->data_;
        encoded_ = jpeg->encoded_;
        encodedWith_ = jpeg->encodedWith_;
        bitmap_ = std::move(picture);
        CompressionQuality = jpeg->CompressionQuality;
        ProgressiveEncoding = jpeg->ProgressiveEncoding;
        Grayscale = jpeg->Grayscale;
        Changed();
        return;
    }
    const auto* bitmap = dynamic_cast<const TBitmap*>(source);
    if (bitmap != nullptr || source == nullptr) {
        std::unique_ptr<TBitmap> picture = Picture24(bitmap);
        // Encoding runs before anything is swapped in, so a failed encode keeps the old picture.
        // An empty or null source gets empty data.
        std::vector<uint8_t> data =
            picture->Empty() ? std::vector<uint8_t>() : EncodeJpeg(*picture, Settings());
        data_.swap(data);
        // For example, a bitmap assigned at quality 90 and then CompressionQuality set to 75 is
        // encoded at 75 on the next save.
        encoded_ = true;
        encodedWith_ = Settings();
        bitmap_ = std::move(picture);
        Changed();
        return;
    }
    // Only a graphic that refused its own AssignTo comes back here. TBitmap::Assign converts it,
    // and the bitmap branch then encodes it.
    if (const TGraphic* graphic = AssignFromOtherClass(source)) {
        TBitmap drawn;
        drawn.SetPixelFormat(pf24bit);
        drawn.Assign(graphic);
        Assign(&drawn);
    }
}

void TJPEGImage::AssignTo(TPersistent* dest) const {
    if (auto* bitmap = dynamic_cast<TBitmap*>(dest)) {
        bitmap->Assign(bitmap_.get());
        return;
    }
    TGraphic::AssignTo(dest);
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
    bitmap_->Draw(canvas, rect);
}

void TJPEGImage::LoadFromStream(TStream& stream) {
    const int64_t size = stream.Size() - stream.Position();
    // A position past the end gives zero bytes, not a negative size.
    std::vector<uint8_t> data(static_cast<size_t>(std::max<int64_t>(size, 0)));
    stream.ReadBuffer(data.data(), static_cast<int64_t>(data.size()));
    auto picture = std::make_unique<TBitmap>();
    DecodeJpeg(data.data(), data.size(), *picture);
    // Members change only after decoding succeeded. Setting encoded_ to false makes saves write
    // these bytes unchanged.
    data_.swap(data);
    encoded_ = false;
    bitmap_ = std::move(picture);
    Changed();
}

void TJPEGImage::SaveToStream(TStream& stream) const {
    if (Empty())
        throw EInvalidGraphic("An empty picture cannot be saved as JPEG");
    // A fresh encoding is written without being stored, so data_ and encodedWith_ keep the older
    // form.
    if (encoded_ && !(encodedWith_ == Settings())) {
        const std::vector<uint8_t> data = EncodeJpeg(*bitmap_, Settings());
        stream.WriteBuffer(data.data(), static_cast<int64_t>(data.size()));
        return;
    }
    stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
}

void TJPEGImage::LoadFromClipboardFormat(uint16_t format, const HGLOBAL& data,
                                         const HPALETTE& palette) {
    TBitmap pasted;
    pasted.LoadFromClipboardFormat(format, data, palette);
    Assign(&pasted);
}

void TJPEGImage::SaveToClipboardFormat(uint16_t& format, HGLOBAL& data, HPALETTE& palette) const {
    bitmap_->SaveToClipboardFormat(format, data, palette);
}

void TJPEGImage::SetWidthValue(int /*width*/) {
    throw EInvalidGraphic("The size of a JPEG picture cannot be changed");
}

void TJPEGImage::SetHeightValue(int /*height*/) {
    throw EInvalidGraphic("The size of a JPEG picture cannot be changed");
}

void RegisterJPEGImage() {
    // Both extensions share one factory, and each call makes a new empty picture.
    const auto factory = [] { return std::make_unique<TJPEGImage>(); };
    TPicture::RegisterFileFormat("jpeg", "JPEG Image File", factory);
    TPicture::RegisterFileFormat("jpg", "JPEG Image File", factory);
}
