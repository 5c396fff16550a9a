/*
 * Tests the zdtool command line by calling RunZdTool in-process with string streams for output and
 * error; one test instead starts the built tool as its own process. Decoded pictures are written
 * as PAM files. ReadPam parses them, QtPixels decodes the same input with QImageReader, and
 * LargestDifference compares the two byte by byte. Each test gets its own folder under the system
 * temp folder, named with the process id and the test name, which the fixture creates in its
 * constructor and removes in its destructor. The cases cover usage errors (exit code 2), decode
 * and info results, failures that leave no output file (exit code 1), and zoom sizes and
 * resampling.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "ZdTool.h"

namespace fs = std::filesystem;

namespace {

// ZD_TESTDATA is a build-time macro naming the folder of test pictures; file names below are
// relative to its bmpsuite folder.
const std::string kSuite = ZD_TESTDATA "/bmpsuite/";

struct TRun {
    int code;
    std::string out;
    std::string err;
};

TRun RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    // The tool writes to the given streams rather than the process's own, so each run's output and
    // error can be checked separately.
    const int code = RunZdTool(args, out, err);
    return {code, out.str(), err.str()};
}

struct TPam {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> RGB;
};

// Reads the PAM files zdtool writes: the header lines, then RGB bytes.
TPam ReadPam(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    TPam pam;
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "P7");
    std::string key;
    // Reads whitespace-separated key and value pairs until ENDHDR. WIDTH and HEIGHT are kept, and
    // every other key must carry the fixed value listed; an unknown key makes map::at throw, which
    // fails the test.
    while (in >> key && key != "ENDHDR") {
        std::string value;
        in >> value;
        if (key == "WIDTH") {
            pam.Width = std::stoi(value);
        } else if (key == "HEIGHT") {
            pam.Height = std::stoi(value);
        } else {
            const std::map<std::string, std::string> fixed = {
                {"DEPTH", "3"}, {"MAXVAL", "255"}, {"TUPLTYPE", "RGB"}};
            EXPECT_EQ(value, fixed.at(key)) << key;
        }
    }
    // Without skipping this one byte, the newline would be read as the first pixel byte and shift
    // every channel.
    in.get();  // the newline after ENDHDR
    pam.RGB.assign(std::istreambuf_iterator<char>(in), {});
    return pam;
}

TPam QtPixels(const std::string& path) {
    const QImage image =
        QImageReader(QString::fromStdString(path)).read().convertToFormat(QImage::Format_RGB888);
    TPam pam{image.width(), image.height(), {}};
    // Only 3 × width bytes are copied from each scan line, so any padding Qt keeps at the end of a
    // line is left out.
    for (int y = 0; y < image.height(); ++y)
        pam.RGB.insert(pam.RGB.end(), image.constScanLine(y),
                       image.constScanLine(y) + 3 * image.width());
    return pam;
}

int LargestDifference(const TPam& a, const TPam& b) {
    // 256 is larger than any byte difference can be, so a size mismatch fails both a check for 0
    // and a check for at most 2.
    if (a.Width != b.Width || a.Height != b.Height || a.RGB.size() != b.RGB.size())
        return 256;
    int worst = 0;
    for (size_t i = 0; i < a.RGB.size(); ++i)
        worst = std::max(worst, std::abs(a.RGB[i] - b.RGB[i]));
    return worst;
}

// A fresh folder for one test's files, removed afterwards.
struct ZdTool : testing::Test {
    // The test name in the folder name keeps tests from sharing files, and the pid keeps
    // concurrent runs of the suite apart. Member initialisers run before the constructor body, so
    // the path is known when create_directories is called.
    fs::path dir =
        fs::temp_directory_path() / ("zdtool-test-" + std::to_string(::getpid()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    ZdTool() { fs::create_directories(dir); }
    ~ZdTool() override { fs::remove_all(dir); }
    std::string In(const std::string& name) const { return (dir / name).string(); }
};

}  // namespace

TEST_F(ZdTool, WrongUsageGivesTheUsageLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"decode"},
        {"decode", "in.bmp"},
        {"decode", "in.bmp", "out.pam", "extra"},
        {"info"},
        {"info", "a.bmp", "b.bmp"},
        {"resize", "in.bmp"},
        {"decode", "--as", "png", "in.bmp", "out.pam"},
        {"decode", "in.bmp", "out.pam", "--as"},
    };
    for (const auto& args : cases) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.code, 2) << args.size();
        // rfind starting at position 0 can only match at the start, so this checks that the error
        // text begins with the usage line.
        EXPECT_EQ(run.err.rfind("usage: zdtool decode", 0), 0u) << run.err;
        EXPECT_TRUE(run.out.empty());
    }
}

TEST_F(ZdTool, DecodeAsBigBitmapGivesQtsPixels) {
    for (const char* file : {"g/pal1.bmp", "g/pal4rle.bmp", "g/pal8topdown.bmp", "g/pal8os2.bmp",
                             "g/rgb24.bmp", "g/pal8w125.bmp"}) {
        SCOPED_TRACE(file);
        const std::string out = In("out.pam");
        // --as bigbitmap picks the decoder by name instead of by extension; each decoded picture
        // must match Qt's decoding byte for byte.
        const TRun run = RunTool({"decode", "--as", "bigbitmap", kSuite + file, out});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(LargestDifference(ReadPam(out), QtPixels(kSuite + file)), 0);
    }
}

TEST_F(ZdTool, DecodeOpensPicturesAsTheMainWindowDoes) {
    for (const char* file : {"g/pal8.bmp", "g/rgb24.bmp", "g/pal1.bmp"}) {
        SCOPED_TRACE(file);
        const std::string out = In("out.pam");
        const TRun run = RunTool({"decode", kSuite + file, out});
        ASSERT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(LargestDifference(ReadPam(out), QtPixels(kSuite + file)), 0);
    }
}

TEST_F(ZdTool, DecodeTakesJpgByItsLowerCaseExtension) {
    QImage picture(40, 30, QImage::Format_RGB888);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            picture.setPixel(x, y, qRgb(6 * x, 8 * y, 100));
    // The file ends in upper-case .JPG, and decode must still pick the JPEG decoder for it.
    const std::string jpeg = In("photo.JPG");
    QImageWriter writer(QString::fromStdString(jpeg), "jpeg");
    // JPEG is lossy, so both decoders read the same encoded file instead of being compared with
    // the source image.
    writer.setQuality(95);
    ASSERT_TRUE(writer.write(picture));

    const std::string out = In("out.pam");
    const TRun run = RunTool({"decode", jpeg, out});
    ASSERT_EQ(run.code, 0) << run.err;
    // Both go through libjpeg; they may differ only in rounding.
    EXPECT_LE(LargestDifference(ReadPam(out), QtPixels(jpeg)), 2);
}

// The tool registers the picture formats as the program does: a grey JPEG file named ".jpeg",
// which the picture loader's own reader would give as 8 bits, is the program's 24-bit JPEG.
TEST_F(ZdTool, TheToolOpensJpegFilesWithTheProgramsJpegClass) {
    QImage grey(12, 10, QImage::Format_Grayscale8);
    grey.fill(90);
    const std::string jpeg = In("grey.jpeg");
    ASSERT_TRUE(grey.save(QString::fromStdString(jpeg), "JPEG"));
    QProcess tool;
    // Runs the built binary, named by the ZD_TOOL macro, in a separate process so that the tool's
    // own format registration is used rather than this test program's.
    tool.start(QStringLiteral(ZD_TOOL), {QStringLiteral("info"), QString::fromStdString(jpeg)});
    ASSERT_TRUE(tool.waitForFinished());
    EXPECT_EQ(tool.exitCode(), 0);
    // The grey picture is still reported as 24-bit, which tells the program's JPEG class apart
    // from the loader's own reader.
    EXPECT_EQ(tool.readAllStandardOutput().toStdString(), "width=12 height=10 format=bbpf24bit\n");
}

TEST_F(ZdTool, InfoPrintsSizeAndFormat) {
    const struct {
        const char* file;
        std::vector<std::string> mode;
        const char* line;
    } cases[] = {
        {"g/pal8.bmp", {"--as", "bigbitmap"}, "width=127 height=64 format=bbpf8bit\n"},
        {"g/pal4.bmp", {"--as", "bigbitmap"}, "width=127 height=64 format=bbpf4bit\n"},
        {"g/rgb16.bmp", {"--as", "bigbitmap"}, "width=127 height=64 format=bbpf24bit\n"},
        {"g/pal8nonsquare.bmp", {}, "width=127 height=32 format=bbpf8bit\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"info"};
        // The optional --as pair goes between the command and the file; an empty mode leaves the
        // format to be chosen from the file.
        args.insert(args.end(), c.mode.begin(), c.mode.end());
        args.push_back(kSuite + c.file);
        const TRun run = RunTool(args);
        // The 16-bit source is reported as bbpf24bit, so info gives the format after loading
        // rather than the file's bit depth.
        EXPECT_EQ(run.code, 0) << run.err;
        EXPECT_EQ(run.out, c.line);
    }
}

TEST_F(ZdTool, FailuresLeaveNoOutputFile) {
    const std::string out = In("out.pam");
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"decode", "--as", "bigbitmap", In("missing.bmp"), out}, "zdtool: Cannot open file"},
        {{"decode", "--as", "bigbitmap", kSuite + "q/pal2.bmp", out},
         "zdtool: LoadDIBFromStream: Invalid BitCout\n"},
        {{"decode", "--as", "bigbitmap", kSuite + "b/shortfile.bmp", out},
         "zdtool: Stream read error\n"},
        {{"decode", "--as", "bigbitmap", kSuite + "g/pal8.bmp", In("no/such/folder/out.pam")},
         "zdtool: Cannot write file"},
        {{"info", In("missing.png")}, "zdtool: "},
    };
    // The cases fail at different stages: opening the input, reading its header, reading a
    // truncated file, writing into a folder that does not exist, and info on a missing file. Only
    // the start of the error text is compared, and neither out nor out.part may be left behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const TRun run = RunTool(c.args);
        EXPECT_EQ(run.code, 1);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(out + ".part"));
    }
}

TEST_F(ZdTool, FailedDecodeKeepsAnExistingOutputFile) {
    const std::string out = In("out.pam");
    std::ofstream(out) << "before";
    // A failed decode must leave a file already at the output path with its old contents.
    const TRun run = RunTool({"decode", "--as", "bigbitmap", kSuite + "q/pal2.bmp", out});
    EXPECT_EQ(run.code, 1);
    std::ifstream in(out);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "before");
}

TEST_F(ZdTool, EmptyPictureIsNotWritten) {
    // A valid BMP of 0 × 5 pixels.
    const uint8_t bytes[54] = {'B', 'M', 54, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                               0,   0,   0,  0, 0, 0, 0, 5, 0, 0, 0,  1, 0, 24, 0};
    const std::string in = In("empty.bmp");
    std::ofstream(in, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    // info accepts the empty picture and reports its size, but decode refuses to write a PAM with
    // no pixels and exits with 1.
    const TRun info = RunTool({"info", "--as", "bigbitmap", in});
    EXPECT_EQ(info.code, 0) << info.err;
    EXPECT_EQ(info.out, "width=0 height=5 format=bbpf24bit\n");
    const TRun decode = RunTool({"decode", "--as", "bigbitmap", in, In("out.pam")});
    EXPECT_EQ(decode.code, 1);
    EXPECT_EQ(decode.err.rfind("zdtool: The picture is empty", 0), 0u) << decode.err;
    EXPECT_FALSE(fs::exists(In("out.pam")));
}

TEST_F(ZdTool, ZoomResamplesTheOpenedPictureAsTheViewShowsIt) {
    // Two pixels: black and (90, 150, 210) as red, green, blue.
    QImage picture(2, 1, QImage::Format_RGB888);
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    picture.setPixel(1, 0, qRgb(90, 150, 210));
    const std::string in = In("two.bmp");
    ASSERT_TRUE(picture.save(QString::fromStdString(in), "BMP"));
    const std::string out = In("out.pam");

    // 300 percent of 2 × 1 pixels gives 6 × 3.
    TRun run = RunTool({"zoom", in, "300", out});
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    TPam pam = ReadPam(out);
    EXPECT_EQ(pam.Width, 6);
    EXPECT_EQ(pam.Height, 3);
    // Columns sample at 0, 1/3, 2/3, 1, 4/3, 5/3; beyond the last column it repeats.
    const std::vector<uint8_t> row = {0,  0,   0,   30, 50,  70,  60, 100, 140,
                                      90, 150, 210, 90, 150, 210, 90, 150, 210};
    // Only the first row's 18 bytes (6 pixels × 3) are compared. At x = 1/3 each channel is a
    // third of the way up from black, for example 90 / 3 = 30 for red.
    EXPECT_TRUE(std::vector<uint8_t>(pam.RGB.begin(), pam.RGB.begin() + 18) == row);

    // 25 % of 2 × 1 is 0 × 0 pixels: nothing to write.
    run = RunTool({"zoom", in, "25", out});
    EXPECT_EQ(run.code, 1);
    // out still holds the previous result here, so only the partial .part file is checked for.
    EXPECT_FALSE(fs::exists(out + ".part"));
}

TEST_F(ZdTool, ZoomAtFullSizeGivesTheDecodedPixelsAndTruncatesOtherSizes) {
    const std::string in = kSuite + "g/pal8.bmp";  // 127 × 64
    const std::string decoded = In("decoded.pam");
    ASSERT_EQ(RunTool({"decode", in, decoded}).code, 0);
    const std::string out = In("out.pam");
    ASSERT_EQ(RunTool({"zoom", in, "100", out}).code, 0);
    const TPam full = ReadPam(out);
    // At 100 percent resampling leaves the pixels alone, so the zoom output must equal the decode
    // output byte for byte.
    EXPECT_TRUE(full.RGB == ReadPam(decoded).RGB);

    const struct {
        const char* percent;
        int width;
        int height;
    } sizes[] = {{"300", 381, 192}, {"200", 254, 128}, {"150", 190, 96},
                 {"75", 95, 48},    {"50", 63, 32},    {"25", 31, 16}};
    // Fractions are dropped, not rounded: 127 × 1.5 = 190.5 gives 190, 127 × 0.5 = 63.5 gives 63
    // and 127 × 0.25 = 31.75 gives 31, while the height of 64 divides exactly.
    for (const auto& s : sizes) {
        ASSERT_EQ(RunTool({"zoom", in, s.percent, out}).code, 0) << s.percent;
        const TPam pam = ReadPam(out);
        EXPECT_EQ(pam.Width, s.width) << s.percent;
        EXPECT_EQ(pam.Height, s.height) << s.percent;
    }
}

TEST_F(ZdTool, ZoomTimesTheResamplingOnRequest) {
    const std::string out = In("out.pam");
    const TRun run = RunTool({"zoom", "--time", kSuite + "g/rgb24.bmp", "50", out});
    ASSERT_EQ(run.code, 0) << run.err;
    // --time writes the elapsed resampling time to the error stream only, leaving standard output
    // empty, and the picture is still written.
    EXPECT_TRUE(std::regex_match(run.err, std::regex("resample ms: [0-9]+\n"))) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(ReadPam(out).Width, 63);
}

TEST_F(ZdTool, ZoomTakesOnlyTheViewsPercentages) {
    const std::string in = kSuite + "g/rgb24.bmp";
    const std::vector<std::vector<std::string>> cases = {
        {"zoom", in, "120", "out.pam"},
        {"zoom", in, "50%", "out.pam"},
        {"zoom", in, "0.5", "out.pam"},
        {"zoom", in, "out.pam"},
        {"zoom", in, "50"},
        {"decode", "--time", in, "out.pam"},
    };
    // Only bare numbers from the view's fixed list are accepted. 120, a percent sign, a fraction,
    // a missing argument and --time on decode are all usage errors with code 2 and the zoom usage
    // line.
    for (const auto& args : cases) {
        const TRun run = RunTool(args);
        EXPECT_EQ(run.code, 2) << args[2];
        EXPECT_NE(run.err.find("zdtool zoom [--time] IN PERCENT OUT.pam"), std::string::npos);
    }
}
