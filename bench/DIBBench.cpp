// The DIB library on a 6000 × 4000 picture: loading the 24-bit photograph from its BMP file
// (path in ZD_PHOTO_BMP), decoding RLE8 data of a flat-colour picture, and reducing the
// photograph to 8 bits with each quality. With ZD_REDUCED_OUT set, the reduced photographs are
// written there as BMP files (low.bmp, high.bmp) for the comparison of their quality.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ZdDIB.h"

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

std::string PhotoPath() {
    const char* path = std::getenv("ZD_PHOTO_BMP");
    return path != nullptr ? path : "";
}

void BM_LoadPhotoBmp(benchmark::State& state) {
    const std::string path = PhotoPath();
    if (path.empty()) {
        state.SkipWithError("ZD_PHOTO_BMP names no BMP file");
        return;
    }
    for (auto _ : state) {
        auto dib = std::make_unique<TZdDIB>();
        dib->LoadFromFile(path);
        benchmark::DoNotOptimize(dib->InternalDIB().DIBInfos.Bits());
        state.PauseTiming();
        dib.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * BytesPerRow(kWidth, 24) * kHeight);
}
BENCHMARK(BM_LoadPhotoBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// Bands of one colour 50 rows high, so every row is a few runs of 255 pixels.
TZdDIBInfos FlatRLE8() {
    const auto rowSize = BytesPerRow(kWidth, 8);
    TZdDIBInfos flat = ZdDIB::CreateDIBInfos(kWidth, kHeight, 8, 256, false);
    for (int y = 0; y < kHeight; ++y)
        std::memset(flat.Bits() + y * rowSize, y / 50, static_cast<size_t>(rowSize));
    return ZdDIB::Convert8BitRGBTo8BitRLE(flat, false);
}

void BM_DecodeFlatRLE8(benchmark::State& state) {
    const TZdDIBInfos codes = FlatRLE8();
    for (auto _ : state) {
        const TZdDIBInfos rows = ZdDIB::Convert8BitRLETo8BitRGB(codes, true);
        benchmark::DoNotOptimize(rows.Bits());
    }
    state.SetBytesProcessed(state.iterations() * BytesPerRow(kWidth, 8) * kHeight);
    state.counters["codes_bytes"] = codes.ImageSize;
}
BENCHMARK(BM_DecodeFlatRLE8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReducePhotoTo8Bit(benchmark::State& state) {
    const std::string path = PhotoPath();
    if (path.empty()) {
        state.SkipWithError("ZD_PHOTO_BMP names no BMP file");
        return;
    }
    const auto quality = static_cast<TZdConvertQuality>(state.range(0));
    TZdDIB photo;
    photo.LoadFromFile(path);
    for (auto _ : state) {
        state.PauseTiming();
        auto dib = std::make_unique<TZdDIB>();
        dib->Assign(&photo);
        // Setting no palette copies the shared store: the conversion then copies nothing.
        dib->SetPalette(nullptr);
        state.ResumeTiming();
        dib->ConvertQuality = quality;
        dib->SetPixelFormat(zdPf8Bit);
        state.PauseTiming();
        if (const char* out = std::getenv("ZD_REDUCED_OUT"))
            dib->SaveToFile(std::string(out) + (quality == zdcqLow ? "/low.bmp" : "/high.bmp"));
        dib.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReducePhotoTo8Bit)
    ->ArgName("high")
    ->Arg(zdcqLow)
    ->Arg(zdcqHigh)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
