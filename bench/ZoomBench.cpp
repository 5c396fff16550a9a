// Zooming a 24-bit 6000 × 4000 working image as the main window does: a new shown picture
// resampled bilinearly from the working image.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "BigBitmap.h"
#include "Bitmap.h"
#include "Zoom.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A picture with detail in every channel, so that no interpolation is trivial.
const TBigBitmap& WorkingImage() {
    static const std::unique_ptr<TBigBitmap> image = [] {
        auto big = std::make_unique<TBigBitmap>();
        big->SetBitmaps(kWidth, kHeight, bbpf24bit);
        for (int y = 0; y < kHeight; ++y) {
            uint8_t* row = big->GetScanline(y);
            for (int x = 0; x < kWidth; ++x) {
                row[3 * x] = static_cast<uint8_t>(x * 7 + y);
                row[3 * x + 1] = static_cast<uint8_t>(x ^ y);
                row[3 * x + 2] = static_cast<uint8_t>(x * y / 64);
            }
        }
        return big;
    }();
    return *image;
}

// The argument is the zoom in percent.
void Zoom(benchmark::State& state) {
    const TBigBitmap& source = WorkingImage();
    const double factor = static_cast<double>(state.range(0)) / 100;
    const int width = ZoomedSize(kWidth, factor);
    const int height = ZoomedSize(kHeight, factor);
    for (auto _ : state) {
        TBitmap shown;
        shown.Allocate(width, height, pf24bit);
        ResampleBilinearInto(source, width, height, [&](int row) { return shown.ScanLine(row); });
        benchmark::DoNotOptimize(shown.Bits());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    state.counters["width"] = width;
    state.counters["height"] = height;
}

}  // namespace

BENCHMARK(Zoom)
    ->ArgName("percent")
    ->Arg(200)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
