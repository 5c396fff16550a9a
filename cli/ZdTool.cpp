/*
 * Parse checks the arguments; on failure the usage text goes to err and the exit code is 2. Run
 * loads the first file into a big bitmap. It then either writes it as PAM ("decode") or prints its
 * size and pixel format ("info"). Any std::exception from loading or writing becomes one message
 * line and exit code 1.
 */
#include "ZdTool.h"

#include <exception>
#include <optional>

#include "BigBitmap.h"
#include "PamWriter.h"
#include "WorkingImage.h"

namespace {

constexpr char kUsage[] =
    "usage: zdtool decode [--as open|bigbitmap] IN OUT.pam\n"
    "       zdtool info [--as open|bigbitmap] IN\n";

// A command line taken apart: the command, its load mode and its file operands.
struct TCommandLine {
    std::string Command;
    TLoadMode Mode = TLoadMode::Open;
    std::vector<std::string> Files;
};

std::optional<TLoadMode> ModeNamed(const std::string& name) {
    if (name == "open")
        return TLoadMode::Open;
    if (name == "bigbitmap")
        return TLoadMode::BigBitmap;
    return std::nullopt;
}

// "--as" may stand anywhere after the command, and a later one overrides an earlier one. Every
// other argument is an operand. For example, ["decode", "--as", "bigbitmap", "in.bmp", "out.pam"]
// gives Mode BigBitmap and two Files. A missing or unknown mode name is rejected.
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
        } else {
            line.Files.push_back(args[i]);
        }
    }
    // An unknown command expects 0 operands and is therefore always rejected.
    const size_t files = line.Command == "decode" ? 2 : line.Command == "info" ? 1 : 0;
    if (files == 0 || line.Files.size() != files)
        return std::nullopt;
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
    // Reached only for a format value outside the four cases above.
    return "?";
}

void Run(const TCommandLine& line, std::ostream& out) {
    TBigBitmap image;
    // Parse has ensured that Files holds 2 names for decode and 1 for info.
    LoadWorkingImage(line.Files[0], line.Mode, image);
    if (line.Command == "decode") {
        WritePam(image, line.Files[1]);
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
        Run(*line, out);
        return 0;
    } catch (const std::exception& e) {
        err << "zdtool: " << e.what() << "\n";
        return 1;
    }
}
