// Loading, saving and row access of a 24-bit 8000 × 6000 working image, all in memory.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BigBitmap.h"
#include "BmpTypes.h"

namespace {

constexpr int kWidth = 8000;
constexpr int kHeight = 6000;
const int64_t kRowSize = BytesPerRow(kWidth, 24);
const int64_t kPixelBytes = kRowSize * kHeight;

// A BMP image of the size in a memory stream, bottom-up (positive height) or top-down.
TMemoryStream BmpImage(bool topDown) {
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER info{};
    file.bfType = kBitmapFileType;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = static_cast<uint32_t>(file.bfOffBits + kPixelBytes);
    info.biSize = sizeof info;
    info.biWidth = kWidth;
    info.biHeight = topDown ? -kHeight : kHeight;
    info.biPlanes = 1;
    info.biBitCount = 24;
    TMemoryStream stream;
    stream.SetSize(file.bfSize);
    std::memcpy(stream.Memory(), &file, sizeof file);
    std::memcpy(stream.Memory() + sizeof file, &info, sizeof info);
    for (int64_t i = 0; i < kPixelBytes; ++i)
        stream.Memory()[file.bfOffBits + i] = static_cast<uint8_t>(i * 7);
    return stream;
}

int64_t StatusKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stoll(line.substr(std::strlen(field)));
    return 0;
}

// Lets the peak resident size start again from the current one.
void ResetPeakResident() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

void LoadFromStream(benchmark::State& state) {
    TMemoryStream stream = BmpImage(state.range(0) != 0);
    double peakRatio = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int64_t before = StatusKiB("VmRSS:");
        ResetPeakResident();
        state.ResumeTiming();
        {
            TBigBitmap image;
            stream.SetPosition(0);
            image.LoadFromStream(stream);
            benchmark::DoNotOptimize(image.GetScanline(0));
            state.PauseTiming();
        }
        // What loading held at its peak: the input stream and everything the load added.
        const double added = static_cast<double>(StatusKiB("VmHWM:") - before) * 1024;
        peakRatio = std::max(peakRatio, (added + static_cast<double>(stream.Size())) /
                                            static_cast<double>(kPixelBytes));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
    state.counters["peak_x_pixels"] = peakRatio;
}

// The yardstick for loading: the same bytes copied once into freshly allocated memory.
void CopyIntoFreshMemory(benchmark::State& state) {
    TMemoryStream stream = BmpImage(false);
    for (auto _ : state) {
        std::unique_ptr<uint8_t, decltype(&std::free)> block(
            static_cast<uint8_t*>(std::calloc(static_cast<size_t>(kPixelBytes), 1)), &std::free);
        std::memcpy(block.get(), stream.Memory() + 54, static_cast<size_t>(kPixelBytes));
        benchmark::DoNotOptimize(block.get());
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}

void SaveToStream(benchmark::State& state) {
    TMemoryStream input = BmpImage(false);
    TBigBitmap image;
    image.LoadFromStream(input);
    input.Clear();
    TMemoryStream output;
    output.SetSize(54 + kPixelBytes);
    for (auto _ : state) {
        output.SetPosition(0);
        image.SaveToStream(output);
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}

void GetScanlinePass(benchmark::State& state) {
    TMemoryStream input = BmpImage(false);
    TBigBitmap image;
    image.LoadFromStream(input);
    input.Clear();
    std::vector<uint8_t> row(static_cast<size_t>(kRowSize));
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(row.data(), image.GetScanline(y), row.size());
        benchmark::DoNotOptimize(row.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kPixelBytes);
}

}  // namespace

BENCHMARK(CopyIntoFreshMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LoadFromStream)
    ->ArgName("top_down")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SaveToStream)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(GetScanlinePass)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // Large blocks come from and go back to the system at once, so that the resident size
    // follows what the loads hold rather than what the allocator keeps for later.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
