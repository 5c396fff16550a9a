/*
 * Makes test bitmaps and reads back what they hold. MakeSolid and MakeRamp come down to
 * MakeBitmap, which fills a 24-bit bitmap from a colour function. The readers decode rows through
 * ReadRow with a colour table built from the bitmap's palette. Pixels and PixelsOf differ only in
 * how each decoded value is converted. Saved and LoadBytes round-trip a graphic through a memory
 * stream, and Art draws the bitmap as characters for readable expectations.
 */
#include "TestPictures.h"

#include "Canvas.h"
#include "PixelRows.h"
#include "Streams.h"
#include "TestFiles.h"

std::unique_ptr<TBitmap> MakeBitmap(int width, int height,
                                    const std::function<TColor(int, int)>& color) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(pf24bit);
    bitmap->SetSize(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap->ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const TColor c = color(x, y);
            row[3 * x] = GetBValue(c);
            row[3 * x + 1] = GetGValue(c);
            row[3 * x + 2] = GetRValue(c);
        }
    }
    return bitmap;
}

std::unique_ptr<TBitmap> MakeSolid(int width, int height, TColor color) {
    return MakeBitmap(width, height, [color](int, int) { return color; });
}

std::unique_ptr<TBitmap> MakeRamp(int width, int height) {
    return MakeBitmap(width, height, [](int x, int y) {
        // Each channel is cast to 8 bits, so values past 255 wrap: at x = 90 blue is 270, stored
        // as 14.
        return RGB(static_cast<uint8_t>(x + y), static_cast<uint8_t>(4 * y),
                   static_cast<uint8_t>(3 * x));
    });
}

std::unique_ptr<TBitmap> WhiteBitmap(TPixelFormat format, int width, int height) {
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetPixelFormat(format);
    bitmap->SetSize(width, height);
    return bitmap;
}

std::unique_ptr<TBitmap> Copy(const TBitmap& bitmap) {
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(&bitmap);
    return copy;
}

// Red and green take the low 8 bits of x and y, and blue packs their high bits, 16 per step of x
// >> 8 and 1 per step of y >> 8. So x = 300, y = 5 gives red 44, green 5 and blue 16.
TColor Distinct(int x, int y) {
    return RGB(static_cast<uint8_t>(x), static_cast<uint8_t>(y),
               static_cast<uint8_t>((x >> 8) * 16 + (y >> 8)));
}

namespace {

// Every pixel as read through the bitmap's palette, 0xFFRRGGBB, row by row from the top.
std::vector<TRgb32> RgbPixels(const TBitmap& bitmap) {
    std::vector<TRgb32> pixels(static_cast<size_t>(bitmap.Width()) *
                               static_cast<size_t>(bitmap.Height()));
    // The table is built once per bitmap and shared by every row read.
    const TColorTable table(bitmap.Palette());
    for (int y = 0; y < bitmap.Height(); ++y)
        ReadRow(bitmap.PixelFormat(), bitmap.ScanLine(y), 0, bitmap.Width(), table,
                pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(bitmap.Width()));
    return pixels;
}

}  // namespace

TColor PixelAt(const TBitmap& bitmap, int x, int y) {
    TRgb32 value = 0;
    // Decodes one pixel by starting the row read at x with a count of 1.
    ReadRow(bitmap.PixelFormat(), bitmap.ScanLine(y), x, 1, TColorTable(bitmap.Palette()), &value);
    return ColorFromRgb32(value);
}

std::vector<TColor> Pixels(const TBitmap& bitmap) {
    std::vector<TColor> colors;
    for (const TRgb32 value : RgbPixels(bitmap))
        colors.push_back(ColorFromRgb32(value));
    return colors;
}

std::vector<uint32_t> PixelsOf(const TBitmap& bitmap) {
    std::vector<uint32_t> pixels;
    for (const TRgb32 value : RgbPixels(bitmap))
        pixels.push_back(value & kRgbMask);
    return pixels;
}

std::vector<uint8_t> BlockOf(const TBitmap& bitmap) {
    // RowSize times the height covers the stored rows, including any padding they carry.
    const auto size = static_cast<size_t>(bitmap.RowSize()) * static_cast<size_t>(bitmap.Height());
    return {bitmap.Bits(), bitmap.Bits() + size};
}

std::vector<uint8_t> Saved(const TGraphic& graphic) {
    TMemoryStream stream;
    graphic.SaveToStream(stream);
    return {stream.Memory(), stream.Memory() + stream.Size()};
}

void LoadBytes(TGraphic& graphic, const std::vector<uint8_t>& bytes) {
    TMemoryStream stream = StreamOf(bytes);
    graphic.LoadFromStream(stream);
}

std::string Art(const TBitmap& bitmap) {
    std::string art;
    // The canvas is reached through a non-const bitmap, hence the cast.
    TCanvas& canvas = const_cast<TBitmap&>(bitmap).Canvas();
    for (int y = 0; y < bitmap.Height(); ++y) {
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Offsetting by the window origin makes the first character the bitmap's top-left
            // pixel, whatever origin the canvas was left with.
            const TColor c = canvas.Pixel(x + canvas.WindowOrg().X, y + canvas.WindowOrg().Y);
            art += c == clWhite ? '.' : c == clBlack ? '#' : c == clRed ? 'o' : '?';
        }
        art += '\n';
    }
    return art;
}
