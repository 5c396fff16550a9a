// Setting a DIB's pixel format: the steps from each format to each other one, and the progress
// reports of the long reductions.
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ZdDIBInternal.h"

namespace {

using TStep = std::function<TZdDIBInfos(const TZdDIBInfos&, bool useFMO)>;

// The reductions that report progress: their message and the number of leaf positions.
struct TProgressPlan {
    const char* Message;
    int Total;
};

// Each total is the number of leaf positions the cut reports: 2^4 = 16 for 4-bit targets and 2^8 =
// 256 for 8-bit ones. RLE targets share their uncompressed step's total, since compression does
// not report. Every pair whose steps call progress is listed, so ReportProgress always runs with
// ProgressTotal set.
const std::map<std::pair<TZdPixelFormat, TZdPixelFormat>, TProgressPlan>& ProgressPlans() {
    static const std::map<std::pair<TZdPixelFormat, TZdPixelFormat>, TProgressPlan> plans = {
        {{zdPf8Bit, zdPf4Bit}, {"PixelFormat 8Bit -> 4Bit", 16}},
        {{zdPf8Bit, zdPf4BitRLE}, {"PixelFormat 8Bit -> 4BitRLE", 16}},
        {{zdPf8BitRLE, zdPf4Bit}, {"PixelFormat 8BitRLE -> 4Bit", 16}},
        {{zdPf8BitRLE, zdPf4BitRLE}, {"PixelFormat 8BitRLE -> 4BitRLE", 16}},
        {{zdPf24Bit, zdPf4Bit}, {"PixelFormat 24Bit -> 4Bit", 16}},
        {{zdPf24Bit, zdPf4BitRLE}, {"PixelFormat 24Bit -> 4BitRLE", 16}},
        {{zdPf24Bit, zdPf8Bit}, {"PixelFormat 24Bit -> 8Bit", 256}},
        {{zdPf24Bit, zdPf8BitRLE}, {"PixelFormat 24Bit -> 8BitRLE", 256}},
    };
    return plans;
}

[[noreturn]] void PixelFormatError(int line) {
    throw EAssertionFailed("TZdIntenalDIB.SetPixelsFormat: PixelFormat Error", "ZdDIB", line);
}

// The steps from one stored format to another, run left to right.
std::vector<TStep> Steps(TZdPixelFormat from, TZdPixelFormat to, TZdConvertQuality quality,
                         const ZdDIB::TProgressCallback& progress, TColor monochrome) {
    using namespace ZdDIB;
    const bool low = quality == zdcqLow;
    const TStep rle4To4 = Convert4BitRLETo4BitRGB;
    const TStep rle8To8 = Convert8BitRLETo8BitRGB;
    const TStep to4Rle = Convert4BitRGBTo4BitRLE;
    const TStep to8Rle = Convert8BitRGBTo8BitRLE;
    const TStep oneTo4 = Convert1BitRGBTo4BitRGB;
    const TStep oneTo8 = Convert1BitRGBTo8BitRGB;
    const TStep fourTo8 = Convert4BitRGBTo8BitRGB;
    const TStep oneTo24 = Convert1BitRGBToTrueColor;
    const TStep fourTo24 = Convert4BitRGBToTrueColor;
    const TStep eightTo24 = Convert8BitRGBToTrueColor;
    const TStep fourTo1 = [monochrome](const TZdDIBInfos& s, bool fmo) {
        return Convert4BitRGBTo1BitRGB(s, fmo, monochrome);
    };
    const TStep eightTo1 = [monochrome](const TZdDIBInfos& s, bool fmo) {
        return Convert8BitTo1BitRGB(s, fmo, monochrome);
    };
    const TStep trueTo1 = [monochrome](const TZdDIBInfos& s, bool fmo) {
        return ConvertTrueColorTo1BitRGB(s, fmo, monochrome);
    };
    // Monochrome is captured by value, but progress is captured by reference. The returned steps
    // must therefore run while the caller's callback lives, as SetPixelsFormat's do.
    const TStep eightTo4 = [&progress](const TZdDIBInfos& s, bool fmo) {
        return Convert8BitRGBTo4BitRGB(s, fmo, progress);
    };
    const TStep trueTo4 = [&progress, low](const TZdDIBInfos& s, bool fmo) {
        return low ? ConvertTrueColorTo4BitRGBLow(s, fmo, progress)
                   : ConvertTrueColorTo4BitRGBHigh(s, fmo, progress);
    };
    const TStep trueTo8 = [&progress, low](const TZdDIBInfos& s, bool fmo) {
        return low ? ConvertTrueColorTo8BitRGBLow(s, fmo, progress)
                   : ConvertTrueColorTo8BitRGBHigh(s, fmo, progress);
    };
    // Rows: the current format; columns: zdPf1Bit … zdPf24Bit. An empty cell is no conversion.
    const std::vector<TStep> table[6][6] = {
        {{}, {oneTo4}, {oneTo4, to4Rle}, {oneTo8}, {oneTo8, to8Rle}, {oneTo24}},
        {{fourTo1}, {}, {to4Rle}, {fourTo8}, {fourTo8, to8Rle}, {fourTo24}},
        {{rle4To4, fourTo1},
         {rle4To4},
         {},
         {rle4To4, fourTo8},
         {rle4To4, fourTo8, to8Rle},
         {rle4To4, fourTo24}},
        {{eightTo1}, {eightTo4}, {eightTo4, to4Rle}, {}, {to8Rle}, {eightTo24}},
        {{rle8To8, eightTo1},
         {rle8To8, eightTo4},
         {rle8To8, eightTo4, to4Rle},
         {rle8To8},
         {},
         {rle8To8, eightTo24}},
        {{trueTo1}, {trueTo4}, {trueTo4, to4Rle}, {trueTo8}, {trueTo8, to8Rle}, {}},
    };
    // The halftone targets are handled before this is called, so only the six table formats arrive
    // as a target.
    return table[from][to];
}

}  // namespace

void TZdInternalDIB::SetPixelsFormat(TZdPixelFormat value, TZdConvertQuality quality,
                                     const std::function<void()>& progress, TColor monochrome) {
    using namespace ZdDIB;
    const TZdPixelFormat current = GetPixelFormat();
    // Formats past zdPfHalftoneBW and qualities other than low and high are refused before any
    // work is done.
    if (value > zdPfHalftoneBW || (quality != zdcqLow && quality != zdcqHigh))
        PixelFormatError(__LINE__);
    std::vector<TStep> steps;
    if (value == zdPfHalftone || value == zdPfHalftoneBW) {
        // The halftone conversions are given uncompressed pixels, so an RLE store is expanded
        // first.
        if (current == zdPf4BitRLE)
            steps.push_back(Convert4BitRLETo4BitRGB);
        if (current == zdPf8BitRLE)
            steps.push_back(Convert8BitRLETo8BitRGB);
        steps.push_back(value == zdPfHalftone ? TStep(ConvertToHalfTone)
                                              : TStep(ConvertToHalfToneBW));
    } else {
        steps = Steps(current, value, quality, progress, monochrome);
    }
    // The halftone branch always adds a step, so the list is empty only on the table's diagonal, a
    // conversion to the current format.
    if (steps.empty())
        PixelFormatError(__LINE__);
    // Intermediate results live on the heap; only the result takes the store's kind of memory.
    TZdDIBInfos result = steps.front()(DIBInfos, steps.size() == 1 && UseFMO());
    for (size_t i = 1; i < steps.size(); ++i)
        result = steps[i](result, i + 1 == steps.size() && UseFMO());
    Adopt(std::move(result));
    UpdatePalette();
}

void TZdDIB::SetPixelFormat(TZdPixelFormat format) {
    Store("TZdDIB.GetPixelFormat: InternalDIB Should not be Nil");
    if (format == PixelFormat())
        return;
    UniqueDIB();
    TZdInternalDIB& store = *internal_;
    const TRect whole = Rect(0, 0, store.Width, store.Height);
    // The plan is looked up before the store changes, keyed by the current format and the target.
    const auto plan = ProgressPlans().find({PixelFormat(), format});
    const bool reports = plan != ProgressPlans().end();
    if (reports) {
        ProgressMessage = plan->second.Message;
        ProgressTotal = plan->second.Total;
        ProgressCount = 0;
        Progress(psStarting, 0, false, whole, ProgressMessage);
    }
    try {
        store.SetPixelsFormat(
            format, ConvertQuality, [this] { ReportProgress(); }, ColorToRGB(MonochromeColor));
    } catch (...) {
        UpdatePaletteModified();
        if (reports)
            Progress(psEnding, 100, true, whole, ProgressMessage);
        throw;
    }
    UpdatePaletteModified();
    if (reports)
        Progress(psEnding, 100, true, whole, ProgressMessage);
    // Changed is signalled only when the conversion succeeded.
    Changed();
}

void TZdDIB::ReportProgress() {
    ++ProgressCount;
    // The last leaf's report is skipped because psEnding at 100 follows. With a total of 16,
    // counts 1 to 15 report 6, 12, … 93 percent.
    if (ProgressCount == ProgressTotal)
        return;
    Progress(psRunning, ProgressCount * 100 / ProgressTotal, false,
             Rect(0, 0, internal_->Width, internal_->Height), ProgressMessage);
}
