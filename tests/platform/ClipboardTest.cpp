/*
 * Tests the clipboard wrapper with its in-memory store and with the desktop clipboard reached
 * through Qt. Data travels as movable global blocks: Block copies bytes in, SetAsHandle stores
 * them, GetAsHandle hands a block back and Bytes reads it out. Dib24 and InfoHeader build packed
 * DIBs, and Decode puts a BMP file header in front so Qt can read what the clipboard returns. The
 * Qt fixture swaps the global clipboard's backend in for one test and puts the previous one back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <cstring>
#include <vector>

#include "BmpTypes.h"
#include "Clipboard.h"

namespace {

HGLOBAL Block(const std::vector<uint8_t>& bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    // An empty vector skips the lock and copy, leaving a zero-sized block.
    if (!bytes.empty())
        std::memcpy(TGlobalLock(block).Data(), bytes.data(), bytes.size());
    return block;
}

std::vector<uint8_t> Bytes(const HGLOBAL& block) {
    const TGlobalLock lock(block);
    // When the lock yields no data, the result is an empty vector rather than a read.
    return lock.Data() ? std::vector<uint8_t>(lock.Data(), lock.Data() + GlobalSize(block))
                       : std::vector<uint8_t>{};
}

template <typename T>
void Append(std::vector<uint8_t>& bytes, const T& value) {
    const auto* raw = reinterpret_cast<const uint8_t*>(&value);
    // Copies the value's bytes in memory order, so struct layout and byte order go in as stored.
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

BITMAPINFOHEADER InfoHeader(int width, int height, int bitCount, uint32_t colorsUsed = 0) {
    return {sizeof(BITMAPINFOHEADER),
            width,
            height,
            1,
            static_cast<uint16_t>(bitCount),
            BI_RGB,
            0,
            0,
            0,
            colorsUsed,
            0};
}

// A 24-bit packed DIB of rows given top row first, each as 0xRRGGBB values.
std::vector<uint8_t> Dib24(const std::vector<std::vector<uint32_t>>& rows) {
    const int width = static_cast<int>(rows.front().size());
    const int height = static_cast<int>(rows.size());
    std::vector<uint8_t> dib;
    Append(dib, InfoHeader(width, height, 24));
    // Rows go in reverse because a positive height means bottom-up storage. Each pixel is written
    // as blue, green, red; for example, 3 pixels take 9 bytes, and the rest of BytesPerRow(width,
    // 24) is zero padding.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
        for (const uint32_t rgb : *row)
            dib.insert(dib.end(), {static_cast<uint8_t>(rgb), static_cast<uint8_t>(rgb >> 8),
                                   static_cast<uint8_t>(rgb >> 16)});
        dib.resize(dib.size() + (BytesPerRow(width, 24) - width * 3));
    }
    return dib;
}

const std::vector<std::vector<uint32_t>> kPicture = {
    {0xFF0000, 0x00FF00, 0x0000FF},
    {0x123456, 0xFFFFFF, 0x000000},
};

TEST(MemoryClipboard, EachFormatRoundTripsItsGlobalBlock) {
    TClipboard clipboard;
    const std::vector<uint8_t> text = {'a', 'b', 'c'};
    const std::vector<uint8_t> dib = Dib24(kPicture);
    for (const auto& [format, bytes] :
         {std::pair{CF_TEXT, text}, std::pair{CF_BITMAP, dib}, std::pair{CF_DIB, dib}}) {
        SCOPED_TRACE(format);
        clipboard.Clear();
        EXPECT_FALSE(clipboard.HasFormat(format));
        clipboard.SetAsHandle(format, Block(bytes));
        EXPECT_TRUE(clipboard.HasFormat(format));
        // The block must come back byte for byte, for text as much as for pictures.
        EXPECT_EQ(Bytes(clipboard.GetAsHandle(format)), bytes);
    }
}

TEST(MemoryClipboard, BitmapFormatsShareOnePictureBesideTheText) {
    TClipboard clipboard;
    clipboard.SetAsText("切り抜き");
    clipboard.SetAsHandle(CF_BITMAP, Block(Dib24(kPicture)));
    // A picture set as CF_BITMAP is readable as CF_DIB, the text set before it survives, and Clear
    // empties both.
    EXPECT_EQ(Bytes(clipboard.GetAsHandle(CF_DIB)), Dib24(kPicture));
    EXPECT_EQ(clipboard.AsText(), "切り抜き");
    clipboard.Clear();
    EXPECT_FALSE(clipboard.HasFormat(CF_TEXT));
    EXPECT_FALSE(clipboard.HasFormat(CF_DIB));
    EXPECT_EQ(clipboard.AsText(), "");
}

// The desktop's clipboard for one test; the previous backend comes back afterwards.
class QtClipboardTest : public testing::Test {
  protected:
    // The backend returned by SetBackend is kept and restored in the destructor. The clipboard is
    // cleared so that one test sees none of another's data.
    QtClipboardTest() : previous_(Clipboard().SetBackend(MakeQtClipboardBackend())) {
        Clipboard().Clear();
    }
    ~QtClipboardTest() override { Clipboard().SetBackend(std::move(previous_)); }

    static QClipboard& System() { return *QGuiApplication::clipboard(); }

  private:
    std::unique_ptr<TClipboardBackend> previous_;
};

void ExpectPixels(const QImage& image, const std::vector<std::vector<uint32_t>>& rows) {
    ASSERT_EQ(image.height(), static_cast<int>(rows.size()));
    ASSERT_EQ(image.width(), static_cast<int>(rows.front().size()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, rows[y][x]) << x << "," << y;
    }
}

// Reads a packed DIB as a BMP file would be read; the header must describe it exactly.
QImage Decode(const std::vector<uint8_t>& dib) {
    BITMAPINFOHEADER header;
    EXPECT_GE(dib.size(), sizeof(header));
    std::memcpy(&header, dib.data(), sizeof(header));
    EXPECT_EQ(header.biSize, sizeof(BITMAPINFOHEADER));
    // The colour count is biClrUsed when set, otherwise 2^bitCount entries for 8 bits or fewer,
    // otherwise none. The pixel offset is the file header plus the info header plus 4 bytes per
    // entry, so an 8-bit DIB with 3 colours has its pixels 12 bytes after the info header.
    const uint32_t colors = header.biClrUsed != 0    ? header.biClrUsed
                            : header.biBitCount <= 8 ? 1u << header.biBitCount
                                                     : 0u;
    const uint32_t offset = sizeof(BITMAPFILEHEADER) + header.biSize + colors * 4;
    const BITMAPFILEHEADER file{kBitmapFileType,
                                static_cast<uint32_t>(sizeof(BITMAPFILEHEADER) + dib.size()), 0, 0,
                                offset};
    std::vector<uint8_t> bmp;
    Append(bmp, file);
    bmp.insert(bmp.end(), dib.begin(), dib.end());
    return QImage::fromData(bmp.data(), static_cast<int>(bmp.size()), "BMP");
}

TEST_F(QtClipboardTest, PackedDibGoesToTheSystemImageAndBack) {
    Clipboard().SetAsHandle(CF_DIB, Block(Dib24(kPicture)));
    // Setting a DIB reaches the desktop clipboard as an image, and both bitmap formats read back
    // the same pixels.
    ExpectPixels(System().image(), kPicture);
    for (const uint16_t format : {CF_DIB, CF_BITMAP}) {
        SCOPED_TRACE(format);
        EXPECT_TRUE(Clipboard().HasFormat(format));
        ExpectPixels(Decode(Bytes(Clipboard().GetAsHandle(format))), kPicture);
    }
}

TEST_F(QtClipboardTest, PaletteDibKeepsItsColours) {
    std::vector<uint8_t> dib;
    Append(dib, InfoHeader(2, 2, 8, 3));
    for (const RGBQUAD color : {RGBQUAD{0, 0, 255, 0}, RGBQUAD{0, 255, 0, 0}, RGBQUAD{9, 8, 7, 0}})
        Append(dib, color);
    dib.insert(dib.end(), {2, 1, 0, 0, 0, 2, 0, 0});  // bottom row first, padded to 4 bytes
    Clipboard().SetAsHandle(CF_BITMAP, Block(dib));
    // The bottom row's indices 2, 1 and the top row's 0, 2 give a top row of red then (7, 8, 9),
    // and a bottom row of (7, 8, 9) then green.
    ExpectPixels(System().image(), {{0xFF0000, 0x070809}, {0x070809, 0x00FF00}});
}

TEST_F(QtClipboardTest, AnotherProgramsImageArrivesAsPackedDib) {
    QImage image(3, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, kPicture[y][x]);
    }
    System().setImage(image);
    // An image placed by another program shows up as a bitmap format only, never as text.
    EXPECT_TRUE(Clipboard().HasFormat(CF_BITMAP));
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
    ExpectPixels(Decode(Bytes(Clipboard().GetAsHandle(CF_DIB))), kPicture);
}

TEST_F(QtClipboardTest, SeeThroughPartsArriveOnWhite) {
    QImage image(2, 1, QImage::Format_ARGB32);
    image.setPixel(0, 0, 0x00000000);
    image.setPixel(1, 0, 0xFF123456);
    System().setImage(image);
    // The fully transparent pixel reads back as white.
    ExpectPixels(Decode(Bytes(Clipboard().GetAsHandle(CF_DIB))), {{0xFFFFFF, 0x123456}});
}

TEST_F(QtClipboardTest, TextGoesBothWays) {
    Clipboard().SetAsText("選択ボックス");
    EXPECT_EQ(System().text(), QString::fromUtf8("選択ボックス"));
    System().setText(QStringLiteral("1234"));
    EXPECT_EQ(Clipboard().AsText(), "1234");
    EXPECT_FALSE(Clipboard().HasFormat(CF_DIB));
    EXPECT_EQ(Clipboard().GetAsHandle(CF_DIB), nullptr);
}

TEST_F(QtClipboardTest, FormatsStayTogetherUntilCleared) {
    Clipboard().SetAsHandle(CF_TEXT, Block({'x', 'y', 0, 'z'}));
    Clipboard().SetAsHandle(CF_DIB, Block(Dib24(kPicture)));
    // AsText stops at the first zero byte, so the block x, y, 0, z reads as "xy".
    EXPECT_EQ(Clipboard().AsText(), "xy");
    EXPECT_TRUE(Clipboard().HasFormat(CF_DIB));
    Clipboard().Clear();
    EXPECT_FALSE(Clipboard().HasFormat(CF_TEXT));
    EXPECT_FALSE(Clipboard().HasFormat(CF_DIB));
}

TEST_F(QtClipboardTest, MalformedDibsAreRefused) {
    auto withHeaderSize = [](uint32_t size) {
        auto dib = Dib24(kPicture);
        std::memcpy(dib.data(), &size, sizeof(size));
        return dib;
    };
    std::vector<uint8_t> colorTablePastTheEnd;
    // Declares 200 colours, or 800 bytes of table, but only 16 bytes follow the header.
    Append(colorTablePastTheEnd, InfoHeader(1, 1, 8, 200));
    colorTablePastTheEnd.resize(colorTablePastTheEnd.size() + 16);
    std::vector<uint8_t> huge;
    // Claims 2^20 × 2^20 pixels while only 64 bytes of data follow.
    Append(huge, InfoHeader(1 << 20, 1 << 20, 24));
    huge.resize(huge.size() + 64);

    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"empty", {}},
        {"shorter than any header", {40, 0, 0, 0, 1, 0}},
        {"header size 0", withHeaderSize(0)},
        {"header size past the data", withHeaderSize(1000)},
        {"colour table past the data", colorTablePastTheEnd},
        {"far too many pixels", huge},
    };
    for (const auto& [name, dib] : cases) {
        SCOPED_TRACE(name);
        EXPECT_THROW(Clipboard().SetAsHandle(CF_DIB, Block(dib)), EInvalidGraphic);
    }
    // A null handle is refused as well.
    EXPECT_THROW(Clipboard().SetAsHandle(CF_DIB, nullptr), EInvalidGraphic);
}

}  // namespace
