/*
 * Checks the TZdDIB picture class: a new DIB's defaults, setters that rebuild or refuse, palettes,
 * halftone modes, assigning to and from TBitmap, drawing and decoding RLE, canvases, pixel memory,
 * assertion text and registering the .dib extension. Fill gives a DIB known pixel bytes and a
 * known colour table, so a test can compare raw bytes before and after an operation. TChanges
 * counts OnChange calls to show which operations notify. Most tests read the internal store
 * through InternalDIB(). That lets them check header fields, reference counts and raw bytes
 * directly, including the copy-on-write sharing of one store between copies.
 */
#include <gtest/gtest.h>

#include "DIBTestSupport.h"
#include "Picture.h"
#include "PixelRows.h"
#include "RLECases.h"

namespace {

// Counts a graphic's change notifications.
struct TChanges {
    // The lambda captures this, so the TChanges must outlive every change the graphic reports
    // afterwards. Assigning OnChange replaces whatever handler the graphic had.
    explicit TChanges(TGraphic& graphic) {
        graphic.OnChange = [this](TObject*) { ++Count; };
    }
    int Count = 0;
};

// A DIB of the given depth whose pixel bytes count up and whose colour table holds distinct
// colours.
void Fill(TZdDIB& dib, int width, int height, int bits) {
    // The palette and the bytes are written only after all three setters. A setter that changes a
    // value rebuilds the store with an all-zero colour table and all-zero pixels, as
    // SizeAndDepthSettersRebuildAnAllZeroPicture checks.
    dib.SetBitCount(bits);
    dib.SetWidth(width);
    dib.SetHeight(height);
    if (bits <= 8) {
        std::vector<TPaletteEntry> entries;
        // The table has 1 << bits entries: 2, 16 or 256. The cast wraps i * 7 mod 256, and green
        // 255 - i differs for every index. For example, entry 0 has green 255, which
        // CopiesShareOneStoreUntilOneChanges reads back.
        for (int i = 0; i < (1 << bits); ++i)
            entries.push_back({static_cast<uint8_t>(i * 7), static_cast<uint8_t>(255 - i),
                               static_cast<uint8_t>(i * 3), 0});
        dib.SetPalette(CreatePalette(std::move(entries)));
    }
    const TZdDIBInfos& infos = dib.InternalDIB().DIBInfos;
    // ImageSize counts the row padding too, so padding bytes are filled as well. The pattern i *
    // 37 + 11 gives byte 0 = 11 and byte 1 = 48, so neighbouring bytes differ.
    for (int32_t i = 0; i < infos.ImageSize; ++i)
        infos.Bits()[i] = static_cast<uint8_t>(i * 37 + 11);
}

// The default picture is 1 × 1 at 8 bits with a 256-entry table whose last entry is black. Its 4
// zero pixel bytes are the 1 pixel padded to a 4-byte row.
TEST(ZdDIB, ANewDIBIsOneBlackPixelOfEightBits) {
    TZdDIB dib;
    EXPECT_EQ(dib.Width(), 1);
    EXPECT_EQ(dib.Height(), 1);
    EXPECT_EQ(dib.BitCount(), 8);
    EXPECT_EQ(dib.PixelFormat(), zdPf8Bit);
    EXPECT_FALSE(dib.Empty());
    EXPECT_TRUE(dib.UseFMO());
    EXPECT_TRUE(dib.PaletteModified);
    const TZdInternalDIB& store = dib.InternalDIB();
    EXPECT_EQ(store.RefCount, 1);
    EXPECT_EQ(store.DIBInfos.Header.biClrUsed, 256u);
    EXPECT_EQ(store.DIBInfos.Header.biXPelsPerMeter, 3780);
    EXPECT_EQ(PixelBytes(dib), Bytes(4, 0));
    ASSERT_EQ(PaletteSize(dib.Palette()), 256);
    EXPECT_EQ(dib.Palette()->palPalEntry[255], (TPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(dib.ConvertQuality, zdcqLow);
    EXPECT_EQ(dib.MonochromeColor, 0xFFFFFF);
    EXPECT_EQ(dib.HalftoneMode, zdhmNone);
}

TEST(ZdDIB, SizeAndDepthSettersRebuildAnAllZeroPicture) {
    TZdDIB dib;
    Fill(dib, 5, 3, 4);
    TChanges changes(dib);
    // Writing back the values Fill set must not notify, so the count stays 0.
    dib.SetWidth(5);
    dib.SetHeight(3);
    dib.SetBitCount(4);
    EXPECT_EQ(changes.Count, 0);  // the same values change nothing

    // Width 6 at 4 bits gives 3 bytes per row, padded to 4, over 3 rows: 12 zero bytes. The
    // 16-entry colour table is zeroed too.
    dib.SetWidth(6);
    EXPECT_EQ(changes.Count, 1);
    EXPECT_EQ(dib.Width(), 6);
    EXPECT_EQ(dib.BitCount(), 4);
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 16u);
    EXPECT_EQ(dib.Palette()->palPalEntry[1], (TPaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(PixelBytes(dib), Bytes(12, 0));

    // A negative height is stored as given, which makes the store top-down.
    dib.SetHeight(-10);
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biHeight, -10);
    dib.SetHeight(10);  // equal to the stored |height|: nothing
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biHeight, -10);
    dib.SetWidth(2);  // a new store is bottom-up
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biHeight, 10);

    // At 24 bits the colour table is dropped, so biClrUsed is 0 and Palette() is null.
    dib.SetBitCount(24);
    EXPECT_EQ(dib.PixelFormat(), zdPf24Bit);
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 0u);
    EXPECT_EQ(dib.Palette(), nullptr);
}

TEST(ZdDIB, SetterRefusalsLeaveThePicture) {
    const std::vector<std::pair<std::function<void(TZdDIB&)>, std::string>> cases = {
        {[](TZdDIB& d) { d.SetWidth(0); }, "TZdDIB.SetWidth: Invalid Width"},
        {[](TZdDIB& d) { d.SetWidth(-3); }, "TZdDIB.SetWidth: Invalid Width"},
        {[](TZdDIB& d) { d.SetHeight(0); }, "TZdDIB.SetWidth: Invalid Height"},
        {[](TZdDIB& d) { d.SetBitCount(16); }, "TZdDIB.SetBitCount: Invalid BitCount"},
        {[](TZdDIB& d) { d.SetBitCount(32); }, "TZdDIB.SetBitCount: Invalid BitCount"},
        // 100,000 rows of 300,000 bytes: refused before memory is asked for.
        {[](TZdDIB& d) {
             // The width and bit count are each accepted on their own: 2 rows of 300,000 bytes.
             // Only the height then makes the store too large, so the DIB's width is already
             // 100000 when the error comes.
             d.SetWidth(100000);
             d.SetBitCount(24);
             d.SetHeight(100000);
         },
         "TZdInternalDIB.CreateDIB: Invalid Parameters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        TZdDIB dib;
        Fill(dib, 3, 2, 8);
        const Bytes before = PixelBytes(dib);
        // The refusal must come as EZdDIBInvalidDIBPara carrying the case's message.
        ExpectError<EZdDIBInvalidDIBPara>([&] { c.first(dib); }, c.second);
        // Only a case refused at its first setter still has width 3. The large-size case changed
        // the width before it failed, so its pixels are not compared.
        if (dib.Width() == 3) {
            EXPECT_EQ(PixelBytes(dib), before);
            EXPECT_EQ(dib.Height(), 2);
        }
    }
}

TEST(ZdDIB, CopiesShareOneStoreUntilOneChanges) {
    TZdDIB a;
    Fill(a, 4, 2, 8);
    const Bytes pixels = PixelBytes(a);
    a.MonochromeColor = clRed;
    a.HalftoneMode = zdhmBW;
    TZdDIB b;
    TChanges changes(b);
    // Assign shares a's store instead of copying it: both DIBs point to one TZdInternalDIB, and
    // RefCount becomes 2. MonochromeColor and HalftoneMode are copied across, and b notifies once.
    b.Assign(&a);
    EXPECT_EQ(&a.InternalDIB(), &b.InternalDIB());
    EXPECT_EQ(a.InternalDIB().RefCount, 2);
    EXPECT_EQ(b.MonochromeColor, clRed);
    EXPECT_EQ(b.HalftoneMode, zdhmBW);
    EXPECT_EQ(changes.Count, 1);

    // Changing b's palette first gives b a store of its own. So a keeps its 256-entry table, each
    // store counts 1, and both keep the same pixel bytes.
    b.SetPalette(CreatePalette(std::vector<TPaletteEntry>{{1, 2, 3, 0}}));
    EXPECT_NE(&a.InternalDIB(), &b.InternalDIB());
    EXPECT_EQ(a.InternalDIB().RefCount, 1);
    EXPECT_EQ(b.InternalDIB().RefCount, 1);
    EXPECT_EQ(a.InternalDIB().DIBInfos.Header.biClrUsed, 256u);
    EXPECT_EQ(a.InternalDIB().DIBInfos.Colors[0].rgbGreen, 255);
    EXPECT_EQ(b.InternalDIB().DIBInfos.Header.biClrUsed, 1u);
    EXPECT_EQ(b.InternalDIB().DIBInfos.Colors[0].rgbGreen, 2);
    EXPECT_EQ(PixelBytes(a), pixels);
    EXPECT_EQ(PixelBytes(b), pixels);

    // A canvas copies a shared store before it draws.
    TZdDIB c;
    c.Assign(&a);
    {
        // The block ends the canvas's life before the pixels of a and c are read.
        TZdDIBCanvas canvas(&c);
        canvas.Brush.Color = clBlack;
        canvas.FillRect(Rect(0, 0, 4, 2));
    }
    EXPECT_EQ(PixelBytes(a), pixels);
    EXPECT_NE(PixelBytes(c), pixels);

    // Freeing a sharer gives its reference back.
    {
        // Leaving this block destroys d, which brings a's count back to 1.
        TZdDIB d;
        d.Assign(&a);
        EXPECT_EQ(a.InternalDIB().RefCount, 2);
    }
    EXPECT_EQ(a.InternalDIB().RefCount, 1);
}

TEST(ZdDIB, PaletteSetting) {
    TZdDIB dib;
    Fill(dib, 2, 2, 24);
    EXPECT_EQ(dib.Palette(), nullptr);
    // Entries are given as red, green, blue and flags, but the store keeps RGBQUADs, blue first.
    // So the second entry {6, 5, 4} reads back as 4, 5, 6.
    const HPALETTE palette = CreatePalette(std::vector<TPaletteEntry>{{9, 8, 7, 0}, {6, 5, 4, 0}});
    dib.SetPalette(palette);
    EXPECT_EQ(dib.BitCount(), 24);  // a 24-bit DIB gains a colour table
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 2u);
    const RGBQUAD second = dib.InternalDIB().DIBInfos.Colors[1];
    EXPECT_EQ(
        (std::array<int, 4>{second.rgbBlue, second.rgbGreen, second.rgbRed, second.rgbReserved}),
        (std::array<int, 4>{4, 5, 6, 0}));
    EXPECT_EQ(dib.Palette(), palette);

    // A null palette removes the colour table altogether.
    dib.SetPalette(nullptr);
    EXPECT_EQ(dib.InternalDIB().DIBInfos.Header.biClrUsed, 0u);
    EXPECT_EQ(dib.Palette(), nullptr);

    // A palette with no entries is refused with EZdDIBInvalidPalette.
    ExpectError<EZdDIBInvalidPalette>(
        [&] { dib.SetPalette(CreatePalette(std::vector<TPaletteEntry>{})); },
        "TZdDIB.SetPalette: Invalid Palette");
}

TEST(ZdDIB, HalftoneModesReportTheSharedPalettesAndLeaveThePixels) {
    TZdDIB dib;
    Fill(dib, 3, 3, 8);
    const Bytes pixels = PixelBytes(dib);
    const HPALETTE own = dib.Palette();
    // Palette() depends on HalftoneMode. zdhmColor reports the shared 215-entry palette, and
    // zdhmBW reports a 2-entry one. The stored pixel bytes stay the same in both modes.
    dib.HalftoneMode = zdhmColor;
    const HPALETTE halftone = dib.Palette();
    ASSERT_EQ(PaletteSize(halftone), 215);
    EXPECT_EQ(halftone, ZdDIB::HalftonePalette());
    // Index 35 * 3 + 5 * 2 + 1 is 116.
    const std::vector<std::pair<int, TPaletteEntry>> entries = {
        {0, {0, 0, 0, 0}},         {35 * 3 + 5 * 2 + 1, {153, 85, 64, 0}},
        {209, {255, 255, 255, 0}}, {210, {128, 0, 0, 0}},
        {213, {192, 192, 192, 0}}, {214, {128, 128, 128, 0}},
    };
    for (const auto& [index, entry] : entries)
        EXPECT_EQ(halftone->palPalEntry[static_cast<size_t>(index)], entry) << index;
    dib.HalftoneMode = zdhmBW;
    ASSERT_EQ(PaletteSize(dib.Palette()), 2);
    EXPECT_EQ(dib.Palette()->palPalEntry[1], (TPaletteEntry{255, 255, 255, 0}));
    EXPECT_EQ(PixelBytes(dib), pixels);

    // AssignTo gives the bitmap the DIB's own palette even while a halftone mode is on. That
    // palette was saved in own before the mode changed.
    dib.HalftoneMode = zdhmColor;
    TBitmap bitmap;
    dib.AssignTo(&bitmap);  // the DIB's own palette
    EXPECT_EQ(bitmap.Palette()->palPalEntry, own->palPalEntry);
}

TEST(ZdDIB, AssignFromBitmapsOfEveryFormat) {
    // Red, green, blue and white on the top row, black and grey below.
    const std::vector<TColor> colors = {clRed,   clLime,   clBlue,  clWhite,
                                        clBlack, 0x808080, clBlack, 0x808080};
    for (const TPixelFormat format :
         {pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfDevice}) {
        SCOPED_TRACE(format);
        TBitmap bitmap;
        bitmap.SetPixelFormat(format);
        bitmap.SetSize(4, 2);
        for (int i = 0; i < 8; ++i)
            bitmap.Canvas().SetPixel(i % 4, i / 4, colors[static_cast<size_t>(i)]);
        TZdDIB dib;
        dib.Assign(&bitmap);
        const int bits = PixelFormatBits(format);
        // 16- and 32-bit bitmaps become 24-bit DIBs, and every other depth is kept.
        EXPECT_EQ(dib.BitCount(), bits == 16 || bits == 32 ? 24 : bits);
        const BITMAPINFOHEADER& h = dib.InternalDIB().DIBInfos.Header;
        // Whatever the source bitmap, the DIB comes out bottom-up.
        EXPECT_EQ(h.biHeight, 2);
        EXPECT_EQ(h.biXPelsPerMeter, 3780);
        EXPECT_EQ(h.biClrUsed, static_cast<uint32_t>(ColorCountOfBits(dib.BitCount())));
        // The DIB's colours are compared with what the bitmap reads back, not with the colours
        // set. So a format that cannot hold a colour exactly still passes if both show the same.
        std::vector<TColor> shown;
        for (int i = 0; i < 8; ++i)
            shown.push_back(bitmap.Canvas().Pixel(i % 4, i / 4));
        EXPECT_EQ(Colors(dib), shown);
        if (IsPaletteFormat(format)) {  // indices are taken as they are
            // For palette formats, two rows of the bitmap's row size must match byte for byte.
            EXPECT_EQ(Bytes(dib.InternalDIB().DIBInfos.Bits(),
                            dib.InternalDIB().DIBInfos.Bits() + bitmap.RowSize() * 2),
                      Bytes(bitmap.Bits(), bitmap.Bits() + bitmap.RowSize() * 2));
        }
    }
}

TEST(ZdDIB, AssignNothingGivesANewDIBAndOtherClassesAreRefused) {
    TZdDIB dib;
    Fill(dib, 5, 5, 24);
    // Assigning null resets the DIB to the default 1 × 1, 8-bit picture.
    dib.Assign(nullptr);
    EXPECT_EQ(dib.Width(), 1);
    EXPECT_EQ(dib.BitCount(), 8);
    TPicture picture;
    EXPECT_THROW(dib.Assign(&picture), EConvertError);
    TBitmap empty;
    // A bitmap with no pixels is refused when the store is created, and the DIB keeps its width of
    // 1.
    ExpectError<EZdDIBInvalidDIBPara>([&] { dib.Assign(&empty); },
                                      "TZdInternalDIB.CreateDIB: Invalid Parameters");
    EXPECT_EQ(dib.Width(), 1);
    EXPECT_THROW(dib.AssignTo(&picture), EConvertError);
}

TEST(ZdDIB, AssignToBitmapCopiesPixelsAndPalette) {
    for (const int height : {2, -2}) {
        TZdDIB dib;
        // Width 3 at 4 bits gives 2 pixel bytes per row, padded to 4. A height of 2 is stored
        // bottom-up, and -2 is stored top-down.
        Fill(dib, 3, height, 4);
        TBitmap bitmap;
        TChanges changes(bitmap);
        dib.AssignTo(&bitmap);
        EXPECT_EQ(changes.Count, 1);
        EXPECT_EQ(bitmap.PixelFormat(), pf4bit);
        EXPECT_EQ(bitmap.Width(), 3);
        EXPECT_EQ(bitmap.Height(), 2);
        const uint8_t* bits = dib.InternalDIB().DIBInfos.Bits();
        const int topRow = height > 0 ? 1 : 0;  // stored rows of the picture's top row
        // The bitmap's top row must equal the first 4 bytes of the matching stored row.
        EXPECT_EQ(std::memcmp(bitmap.ScanLine(0), bits + 4 * topRow, 4), 0) << height;
        // The bitmap must report the same palette handle as the DIB.
        EXPECT_EQ(bitmap.Palette(), dib.Palette());
    }
}

TEST(ZdDIB, DrawStretchesThePictureAndDecodesRLE) {
    TZdDIB dib;
    LoadBytes(dib, [] {
        // 2 x 2 RLE8 picture: bottom row 1 1, top row 2 3.
        Bytes file = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54 + 16, 0, 0, 0, 40, 0, 0,
                      0,   2,   0, 0, 0, 2, 0, 0, 0, 1, 0,       8, 0, 1, 0,  0, 0};
        // The data offset 54 + 16 is the 54 bytes of file and info header plus 4 colour entries of
        // 4 bytes each.
        file.resize(54);
        file[46] = 4;  // colours used
        const Bytes table = {0, 0, 0, 0, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
        const Bytes codes = {2, 1, 0, 0, 1, 2, 1, 3, 0, 1};
        file.insert(file.end(), table.begin(), table.end());
        file.insert(file.end(), codes.begin(), codes.end());
        // Only the low byte of the file size is written. The file is 54 + 16 + 10 = 80 bytes,
        // which fits.
        file[2] = static_cast<uint8_t>(file.size());
        return file;
    }());
    ASSERT_EQ(dib.PixelFormat(), zdPf8BitRLE);
    TBitmap target;
    target.SetPixelFormat(pf24bit);
    target.SetSize(4, 4);
    target.Canvas().StretchBltMode = HALFTONE;
    // Each source pixel covers a 2 × 2 block of the 4 × 4 target, and the points below sample each
    // block.
    dib.Draw(target.Canvas(), Rect(0, 0, 4, 4));
    // Draw must leave the canvas's stretch mode as it found it.
    EXPECT_EQ(target.Canvas().StretchBltMode, HALFTONE);
    const std::vector<std::pair<TPoint, TColor>> expected = {
        {{0, 0}, clLime}, {{1, 1}, clLime}, {{2, 0}, clBlue},
        {{3, 1}, clBlue}, {{0, 2}, clRed},  {{3, 3}, clRed},
    };
    for (const auto& [at, color] : expected)
        EXPECT_EQ(target.Canvas().Pixel(at.X, at.Y), color) << at.X << ", " << at.Y;
}

TEST(ZdDIB, ACanvasDrawsIntoTheDIBsOwnPixels) {
    TZdDIB dib;
    // A row of 6 pixels at 24 bits is 18 bytes, padded to 20.
    Fill(dib, 6, 4, 24);
    TChanges changes(dib);
    {
        TZdDIBCanvas canvas(&dib);
        canvas.Brush.Color = RGB(10, 20, 30);
        // The rectangle covers x = 1 and x = 2 of the top row, which are bytes 3 to 8 of that row.
        // Each pixel is stored blue first, so 30, 20, 10.
        canvas.FillRect(Rect(1, 0, 3, 1));
    }
    EXPECT_EQ(changes.Count, 1);
    // The picture's top row is the last stored row: bytes 3 × 20 on.
    const uint8_t* top = dib.InternalDIB().DIBInfos.Bits() + 3 * 20;
    EXPECT_EQ((Bytes{top[3], top[4], top[5], top[6], top[7], top[8]}),
              (Bytes{30, 20, 10, 30, 20, 10}));
    // Byte 9 belongs to x = 3, outside the rectangle, so it keeps Fill's value.
    EXPECT_NE(top[9], 30);
}

TEST(ZdDIB, CanvasRefusals) {
    {
        // While heap lives, new DIBs do not use file mapping. A canvas on such a DIB is refused.
        const THeapDIBs heap;
        TZdDIB dib;
        EXPECT_FALSE(dib.UseFMO());
        ExpectError<EZdDIBCanvasFailed>([&] { TZdDIBCanvas canvas(&dib); },
                                        "TZdDIBCanvas.Create: Cannot Create Canvas");
    }
    ExpectError<EZdDIBCanvasFailed>([] { TZdDIBCanvas canvas(nullptr); },
                                    "TZdDIBCanvas.Create: Cannot Create Canvas");
    // Top-down and RLE-compressed DIBs fail later, when the memory DC is made.
    TZdDIB topDown;
    topDown.SetHeight(-3);
    ExpectError<EOutOfResources>([&] { TZdDIBCanvas canvas(&topDown); },
                                 "TZdDIBCanvas.Create: Cannot Create Memory DC");
    TZdDIB rle;
    rle.LoadFromFile(ForeignRLEFile(7));
    ExpectError<EOutOfResources>([&] { TZdDIBCanvas canvas(&rle); },
                                 "TZdDIBCanvas.Create: Cannot Create Memory DC");
}

TEST(ZdDIB, PixelMemory) {
    // With true the memory has a file mapping, and with false it has none. Both come zeroed.
    const ZdDIB::TPixelMemory mapped = ZdDIB::GetMemory(10, true);
    ASSERT_NE(mapped.FileMapping(), nullptr);
    EXPECT_EQ(Bytes(mapped.Bits(), mapped.Bits() + 10), Bytes(10, 0));
    const ZdDIB::TPixelMemory heap = ZdDIB::GetMemory(10, false);
    EXPECT_EQ(heap.FileMapping(), nullptr);
    EXPECT_EQ(Bytes(heap.Bits(), heap.Bits() + 10), Bytes(10, 0));
    // A size of zero, a negative size and one of 2^60 are all refused with the file-mapping
    // message.
    for (const int64_t size : {int64_t{0}, int64_t{-1}, int64_t{1} << 60}) {
        SCOPED_TRACE(size);
        ExpectError<EOutOfResources>([&] { ZdDIB::GetMemory(size, true); },
                                     "GetMemory: Cannot Make File Mapping Object");
    }
}

TEST(ZdDIB, AssertionsNameTheUnit) {
    // UpdatePalette asserts that RefCount is 1. The message starts with the method and the unit
    // name, and its fixed ending is checked as written.
    TZdInternalDIB store(false);
    store.RefCount = 2;
    try {
        store.UpdatePalette();
        FAIL() << "no assertion";
    } catch (const EAssertionFailed& e) {
        EXPECT_TRUE(
            e.Message().starts_with("TZdInternalDIB.UpdatePalette: RefCount Must be 1 (ZdDIB, "))
            << e.Message();
        EXPECT_TRUE(e.Message().ends_with(" 行)")) << e.Message();
    }
}

TEST(ZdDIB, TheDibExtensionAndClipboardFormatOpenDIBs) {
    // After registration, a .dib file saved by TZdDIB loads into TPicture as a TZdDIB, and
    // TPicture accepts CF_DIB. The test unregisters and deletes the file at the end.
    ZdDIB::RegisterZdDIB();
    const std::string path = testing::TempDir() + "/picture.dib";
    {
        TZdDIB dib;
        Fill(dib, 3, 2, 8);
        dib.SaveToFile(path);
    }
    TPicture picture;
    picture.LoadFromFile(path);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TZdDIB");
    EXPECT_EQ(picture.Width(), 3);
    EXPECT_TRUE(TPicture::SupportsClipboardFormat(CF_DIB));
    ZdDIB::UnregisterZdDIB();
    std::remove(path.c_str());
}

}  // namespace
