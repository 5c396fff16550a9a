// TZdPNG, the PNG picture class: loading, saving, assignment, drawing and registration.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "Canvas.h"
#include "Picture.h"
#include "PngCheck.h"
#include "PngTestSupport.h"
#include "ZdPNG.h"

namespace {

// Each test joins a suite file name to this folder path.
const std::string kSuite = ZD_TESTDATA "/pngsuite/";

// basn6a08 has an alpha channel. Loading splits it into a 24-bit picture and an 8-bit mask, and
// assigning the PNG to a TBitmap copies the colour pixels alone.
TEST(ZdPNG, AnAlphaPictureHasItsMaskAndGivesBitmapsThePictureAlone) {
    TZdPNG png;
    png.LoadFromFile(kSuite + "basn6a08.png");
    EXPECT_TRUE(png.HasAlpha);
    EXPECT_EQ(png.Bitmap().PixelFormat(), pf24bit);
    EXPECT_EQ(png.AlphaBitmap().PixelFormat(), pf8bit);
    TBitmap bitmap;
    bitmap.Assign(&png);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(PixelsOf(bitmap), PixelsOf(png.Bitmap()));
}

// A first file gives known values. Then a GIF header and an empty byte string are each refused
// with kNotPNG. After each refusal the comment and the pixels must still be those of the first
// file, so a refused load must leave the picture as it was.
TEST(ZdPNG, ARefusedLoadKeepsThePictureAndItsValues) {
    TZdPNG png;
    png.LoadFromFile(kSuite + "ct1n0g04.png");
    const std::string comment = png.Comment;
    const std::vector<uint32_t> pixels = PixelsOf(png.Bitmap());
    for (const TBytes& bad : {TBytes{'G', 'I', 'F', '8', '9', 'a'}, TBytes()}) {
        try {
            LoadBytes(png, bad);
            ADD_FAILURE() << "loaded";
        } catch (const EZdPNG& e) {
            EXPECT_EQ(e.Message(), ZdPNGMessage::kNotPNG);
        }
        EXPECT_EQ(png.Comment, comment);
        EXPECT_EQ(PixelsOf(png.Bitmap()), pixels);
    }
}

// What a file says about its picture is written again when the picture is saved.
TEST(ZdPNG, ValuesReadAreCarriedToTheNextSave) {
    // Every descriptive setting gets a value, so each optional chunk is present in the saved file.
    TZdPNG source;
    source.Bitmap().Allocate(4, 3, pf24bit);
    source.Comment = "note";
    source.BackgroundColor = RGB(1, 2, 3);
    source.TransparentColor = RGB(4, 5, 6);
    source.Gamma = 1.0;
    // One byte for each channel, lowest byte first: 5, 6, 5. The writer test shows 5 | 6 << 8 | 7
    // << 16 written to sBIT as 5, 6, 7.
    source.SignificantBits = 5 | 6 << 8 | 5 << 16;
    source.PhysUnit = 1;
    source.PhysX = 2835;
    source.PhysY = 2835;
    source.Interlace = 1;
    source.Chromaticity = {31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000};
    source.GIFControl = {1, 0, 0, 20};
    // With AutoTime off, the TimeStamp below is written instead of the time of saving.
    source.AutoTime = false;
    source.TimeStamp = {2001, 2, 3, 4, 5, 6};
    const TBytes file = Saved(source);
    EXPECT_EQ(PngCheckComplaint(file), "");

    TZdPNG png;
    LoadBytes(png, file);
    // Reading gives the comment back with CR LF after it, so it is set back to "note" before the
    // second save.
    EXPECT_EQ(png.Comment, "note\r\n");
    EXPECT_EQ(png.Interlace, 1);
    EXPECT_EQ(png.TimeStamp, source.TimeStamp);
    // Three channels of 8 bits each.
    EXPECT_EQ(png.Depth, 24);
    // Keeps the timestamp that was read, so tIME matches the first file byte for byte.
    png.AutoTime = false;
    png.Comment = "note";
    const TBytes again = Saved(png);
    // tEXt and tpNG are left out of the byte comparison below, but the list of chunk types must
    // still be the same.
    EXPECT_EQ(ChunkTypes(again), ChunkTypes(file));
    for (const char* type :
         {"IHDR", "tIME", "gIFg", "gAMA", "cHRM", "sBIT", "bKGD", "tRNS", "pHYs", "IDAT"})
        EXPECT_EQ(ChunkData(again, type), ChunkData(file, type)) << type;
}

// A graphic that only knows how to draw itself: a solid colour.
class TSolidGraphic : public TGraphic {
  public:
    std::string ClassName() const override { return "TSolidGraphic"; }
    // Fills any rect with RGB(10, 20, 30), which PixelsOf reads as 0x0A141E.
    void Draw(TCanvas& canvas, const TRect& rect) const override {
        canvas.Brush.Color = RGB(10, 20, 30);
        canvas.FillRect(rect);
    }
    void LoadFromStream(TStream&) override {}
    void SaveToStream(TStream&) const override {}
    void LoadFromClipboardFormat(uint16_t, const HGLOBAL&, const HPALETTE&) override {}
    void SaveToClipboardFormat(uint16_t&, HGLOBAL&, HPALETTE&) const override {}

  protected:
    // Never empty and always 3 × 2, so an assignment from this graphic gives 6 pixels.
    bool GetEmpty() const override { return false; }
    int GetWidth() const override { return 3; }
    int GetHeight() const override { return 2; }
    void SetWidthValue(int) override {}
    void SetHeightValue(int) override {}
};

// A TZdPNG source passes its mask, compression level, filter type and comment. Its password is not
// passed, and the GIF control is reset to its default rather than copied.
TEST(ZdPNG, AssignmentCopiesMaskAndSettingsOnlyFromAnotherPNG) {
    TZdPNG source;
    source.LoadFromFile(kSuite + "basn6a08.png");
    source.CompressionLevel = 9;
    source.FilterType = 0;
    source.Comment = "c";
    source.Password = "secret";
    source.GIFControl = {1, 1, 1, 1};
    TZdPNG png;
    png.Assign(&source);
    EXPECT_TRUE(png.HasAlpha);
    EXPECT_EQ(MaskBytes(png.AlphaBitmap()), MaskBytes(source.AlphaBitmap()));
    EXPECT_EQ(png.CompressionLevel, 9);
    EXPECT_EQ(png.FilterType, 0);
    EXPECT_EQ(png.Comment, "c");
    EXPECT_EQ(png.Password, "");
    EXPECT_EQ(png.GIFControl, TZdPNGGIFControl{});

    // Any other graphic brings its picture alone: the old mask goes with the old picture.
    TSolidGraphic solid;
    png.Assign(&solid);
    EXPECT_FALSE(png.HasAlpha);
    EXPECT_TRUE(png.AlphaBitmap().Empty());
    EXPECT_EQ(PixelsOf(png.Bitmap()), std::vector<uint32_t>(6, 0x0A141E));
    // The settings are kept when the source is not a PNG.
    EXPECT_EQ(png.CompressionLevel, 9);

    // An empty TPicture can't be converted in either direction.
    TPicture picture;
    EXPECT_THROW(png.Assign(&picture), EConvertError);
    EXPECT_THROW(png.AssignTo(&picture), EConvertError);
}

TEST(ZdPNG, ATransparentPaletteEntryIsLeftOutWhenDrawn) {
    TZdPNG png;
    // A palette of white, black and green. tRNS gives entry 0 alpha 255 and entry 1 alpha 0, and
    // pixels 0, 1 and 2 use entries 0, 1 and 2.
    LoadBytes(png, TPngBuilder()
                       .Signature()
                       .Header(3, 1, 8, 3)
                       .Chunk("PLTE", {255, 255, 255, 0, 0, 0, 0, 255, 0})
                       .Chunk("tRNS", {255, 0})
                       .ImageData(Unfiltered({{0, 1, 2}}))
                       .End()
                       .Bytes());
    EXPECT_TRUE(png.Transparent);
    // The high byte 0x01 marks a palette index: entry 1, the one whose alpha is 0.
    EXPECT_EQ(png.TransparentColor, 0x1000001);
    TBitmap target;
    target.Allocate(3, 1, pf24bit);
    target.Canvas().Brush.Color = clRed;
    target.Canvas().FillRect(Rect(0, 0, 3, 1));
    // Pixel 1 is left out, so the red fill shows through: white, red, green.
    target.Canvas().Draw(0, 0, png);
    EXPECT_EQ(PixelsOf(target), (std::vector<uint32_t>{0xFFFFFF, 0xFF0000, 0x00FF00}));

    // Once transparency is off, the whole bitmap is drawn and pixel 1 comes out black.
    png.SetTransparent(false);
    EXPECT_FALSE(png.Bitmap().Transparent);
    target.Canvas().Draw(0, 0, png);
    EXPECT_EQ(PixelsOf(target)[1], 0x000000u);
}

// The file already holds three bytes. Two failed saves must leave those bytes and no other folder
// entry, and then a good save replaces them.
TEST(ZdPNG, SaveToFileReplacesTheFileOnlyWithAWholePicture) {
    TTempDir folder;
    const std::string name = folder.File("picture.png");
    TMemoryStream old;
    LoadBytes(old, {1, 2, 3});
    old.SaveToFile(name);

    TZdPNG png;
    png.Bitmap().Allocate(2, 2, pf24bit);
    // One past 100000, the largest IDAT size the writer accepts.
    png.IDATSize = 100001;
    try {
        png.SaveToFile(name);
        ADD_FAILURE() << "saved";
    } catch (const EZdPNG& e) {
        EXPECT_EQ(e.Message(), ZdPNGMessage::kIDATSize);
    }
    png.IDATSize = 256;
    TZdPNG empty;
    EXPECT_THROW(empty.SaveToFile(name), EZdPNG);
    EXPECT_EQ(ReadFileBytes(name), (TBytes{1, 2, 3}));
    // Still one entry: a failed save leaves no second file behind.
    EXPECT_EQ(folder.Entries(), 1u);

    // The save replaces the file in place; the folder still holds one entry.
    png.SaveToFile(name);
    EXPECT_EQ(folder.Entries(), 1u);
    TZdPNG again;
    again.LoadFromFile(name);
    EXPECT_EQ(again.Width(), 2);
    EXPECT_EQ(PngCheckComplaint(ReadFileBytes(name)), "");
}

// A stream that takes no bytes.
class TFullDisk : public TMemoryStream {
  public:
    // Accepts nothing and reports 0 bytes written, so any save to it fails.
    int64_t Write(const void*, int64_t) override { return 0; }
};

// png.OnProgress is called with the bitmap as sender, from psStarting 0 to psEnding 100, on both
// save and load. The handler set on the bitmap itself must stay the test's own.
TEST(ZdPNG, ProgressReachesThePicturesListenersAndTheBitmapKeepsItsHandler) {
    TZdPNG png;
    png.LoadFromFile(kSuite + "basn2c08.png");
    int bitmapEvents = 0;
    png.Bitmap().OnProgress = [&](TObject*, TProgressStage, int, bool, const TRect&,
                                  const std::string&) { ++bitmapEvents; };
    std::vector<std::pair<TProgressStage, int>> events;
    png.OnProgress = [&](TObject* sender, TProgressStage stage, int percent, bool, const TRect&,
                         const std::string&) {
        EXPECT_EQ(sender, &png.Bitmap());
        events.emplace_back(stage, percent);
    };
    const TBytes file = Saved(png);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(events.back(), std::make_pair(psEnding, 100));
    events.clear();
    LoadBytes(png, file);
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), std::make_pair(psStarting, 0));
    EXPECT_EQ(events.back(), std::make_pair(psEnding, 100));

    // Set again after the load, so the check below concerns the failed save alone.
    png.Bitmap().OnProgress = [&](TObject*, TProgressStage, int, bool, const TRect&,
                                  const std::string&) { ++bitmapEvents; };
    TFullDisk disk;
    // The stream's write failure comes out as EWriteError.
    EXPECT_THROW(png.SaveToStream(disk), EWriteError);
    ASSERT_TRUE(png.Bitmap().OnProgress);
    // One direct call gives a count of exactly 1. So neither handler set on the bitmap was called
    // during the save and load above, and the failed save left the handler in place.
    png.Bitmap().OnProgress(&png.Bitmap(), psRunning, 1, false, TRect{}, std::string{});
    EXPECT_EQ(bitmapEvents, 1);
}

TEST(ZdPNG, ResizingResizesPictureAndMask) {
    TZdPNG png;
    png.LoadFromFile(kSuite + "basn6a08.png");
    // The mask is resized along with the picture.
    png.SetWidth(10);
    png.SetHeight(7);
    EXPECT_EQ(png.Bitmap().Width(), 10);
    EXPECT_EQ(png.AlphaBitmap().Width(), 10);
    EXPECT_EQ(png.AlphaBitmap().Height(), 7);
}

TEST(ZdPNG, IsThePictureClassOfPNGFilesOnceRegistered) {
    TTempDir folder;
    // The upper-case extension must still be matched once the class is registered.
    const std::string name = folder.File("UPPER.PNG");
    std::filesystem::copy_file(kSuite + "basn3p08.png", name);
    RegisterZdPNG();
    TPicture picture;
    picture.LoadFromFile(name);
    EXPECT_EQ(picture.Graphic()->ClassName(), "TZdPNG");
    // Taken back, the class leaves the extension to nobody.
    UnregisterZdPNG();
    // With the class unregistered, the same file can't be loaded.
    EXPECT_THROW(picture.LoadFromFile(name), EInvalidGraphic);
}

}  // namespace
