#include "ZdTool.h"

#include <chrono>
#include <cmath>
#include <exception>
#include <optional>

#include "BigBitmap.h"
#include "PamWriter.h"
#include "WorkingImage.h"
#include "Zoom.h"

namespace {

constexpr char kUsage[] =
    "usage: zdtool decode [--as open|bigbitmap] IN OUT.pam\n"
    "       zdtool info [--as open|bigbitmap] IN\n"
    "       zdtool zoom [--time] IN PERCENT OUT.pam   (PERCENT: 300 200 150 100 75 50 25)\n";

// A command line taken apart: the command, its load mode, its operands and, for zoom, the
// zoom factor and whether to time the resampling.
struct TCommandLine {
    std::string Command;
    TLoadMode Mode = TLoadMode::Open;
    std::vector<std::string> Files;
    double Factor = 1;
    bool Time = false;
};

std::optional<TLoadMode> ModeNamed(const std::string& name) {
    if (name == "open")
        return TLoadMode::Open;
    if (name == "bigbitmap")
        return TLoadMode::BigBitmap;
    return std::nullopt;
}

// The zoom factor of a percentage the view offers.
std::optional<double> ZoomFactorOf(const std::string& percent) {
    for (const double factor : ZoomFactors)
        if (percent == std::to_string(std::lround(factor * 100)))
            return factor;
    return std::nullopt;
}

size_t OperandCount(const std::string& command) {
    if (command == "decode")
        return 2;
    if (command == "info")
        return 1;
    if (command == "zoom")
        return 3;
    return 0;
}

std::optional<TCommandLine> Parse(const std::vector<std::string>& args) {
    if (args.empty())
        return std::nullopt;
    TCommandLine line;
    line.Command = args[0];
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--as") {
            if (i + 1 == args.size())
                return std::nullopt;
            const auto mode = ModeNamed(args[++i]);
            if (!mode)
                return std::nullopt;
            line.Mode = *mode;
        } else if (args[i] == "--time" && line.Command == "zoom") {
            line.Time = true;
        } else {
            line.Files.push_back(args[i]);
        }
    }
    const size_t operands = OperandCount(line.Command);
    if (operands == 0 || line.Files.size() != operands)
        return std::nullopt;
    if (line.Command == "zoom") {
        const auto factor = ZoomFactorOf(line.Files[1]);
        if (!factor)
            return std::nullopt;
        line.Factor = *factor;
        line.Files.erase(line.Files.begin() + 1);
    }
    return line;
}

const char* FormatName(TBBPixelFormat format) {
    switch (format) {
        case bbpf1bit:
            return "bbpf1bit";
        case bbpf4bit:
            return "bbpf4bit";
        case bbpf8bit:
            return "bbpf8bit";
        case bbpf24bit:
            return "bbpf24bit";
    }
    return "?";
}

// The working image at the zoom, resampled as the main window shows it.
void Zoom(const TBigBitmap& image, const TCommandLine& line, std::ostream& err) {
    const int width = ZoomedSize(image.Width(), line.Factor);
    const int height = ZoomedSize(image.Height(), line.Factor);
    const auto start = std::chrono::steady_clock::now();
    const auto zoomed = ResampleBilinear(image, width, height);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (line.Time)
        err << "resample ms: " << std::llround(took.count()) << "\n";
    WritePam(*zoomed, line.Files[1]);
}

void Run(const TCommandLine& line, std::ostream& out, std::ostream& err) {
    TBigBitmap image;
    LoadWorkingImage(line.Files[0], line.Mode, image);
    if (line.Command == "decode") {
        WritePam(image, line.Files[1]);
        return;
    }
    if (line.Command == "zoom") {
        Zoom(image, line, err);
        return;
    }
    out << "width=" << image.Width() << " height=" << image.Height()
        << " format=" << FormatName(image.PixelFormat()) << "\n";
}

}  // namespace

int RunZdTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const auto line = Parse(args);
    if (!line) {
        err << kUsage;
        return 2;
    }
    try {
        Run(*line, out, err);
        return 0;
    } catch (const std::exception& e) {
        err << "zdtool: " << e.what() << "\n";
        return 1;
    }
}
