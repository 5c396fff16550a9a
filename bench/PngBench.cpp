// Decoding the 24-bit 6000 x 4000 photograph and saving its 8-bit version: ours beside libpng
// and libspng over the same zlib. The pictures come from bench/make_mosaic.py; their folder is
// the first argument (Google Benchmark's own arguments follow).
#include <benchmark/benchmark.h>
#include <png.h>
#include <spng.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "Streams.h"
#include "ZdPNG.h"

namespace {

// Set once in main, before any benchmark runs; ReadFile puts it before every picture name.
std::string gFolder;

std::vector<uint8_t> ReadFile(const std::string& name) {
    std::ifstream in(gFolder + "/" + name, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing " + gFolder + "/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::vector<uint8_t>& Photo24() {
    // The file is read on first use and then shared by every later benchmark and iteration.
    static const std::vector<uint8_t> file = ReadFile("mosaic24.png");
    return file;
}

const std::vector<uint8_t>& Photo8() {
    static const std::vector<uint8_t> file = ReadFile("mosaic8.png");
    return file;
}

void BM_DecodeOurs(benchmark::State& state) {
    TMemoryStream stream;
    // The stream is filled once, and each iteration only rewinds it, so the timed work is the
    // decode.
    stream.WriteBuffer(Photo24().data(), static_cast<int64_t>(Photo24().size()));
    for (auto _ : state) {
        stream.SetPosition(0);
        TZdPNG png;
        png.LoadFromStream(stream);
        benchmark::DoNotOptimize(png.Bitmap().Bits());
    }
}

struct TMemoryReader {
    const uint8_t* data;
    size_t left;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    // This is libpng's read callback. It hands out the next count bytes and advances; a request
    // beyond the end goes to png_error instead.
    auto* reader = static_cast<TMemoryReader*>(png_get_io_ptr(png));
    if (count > reader->left)
        png_error(png, "read past the end");
    std::memcpy(out, reader->data, count);
    reader->data += count;
    reader->left -= count;
}

void BM_DecodeLibpng(benchmark::State& state) {
    for (auto _ : state) {
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        TMemoryReader reader{Photo24().data(), Photo24().size()};
        png_set_read_fn(png, &reader, ReadFromMemory);
        png_read_info(png, info);
        const png_uint_32 width = png_get_image_width(png, info);
        const png_uint_32 height = png_get_image_height(png, info);
        const size_t rowBytes = png_get_rowbytes(png, info);
        // rowBytes is the row length from the header, 6000 × 3 = 18,000 for the 24-bit photograph,
        // and rows points into the one pixel buffer.
        std::vector<uint8_t> pixels(rowBytes * height);
        std::vector<png_bytep> rows(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] = pixels.data() + y * rowBytes;
        png_read_image(png, rows.data());
        // Reads the chunks after the image data, as a full decode would, before everything is
        // freed.
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(pixels.data());
        (void)width;
    }
}

void BM_DecodeLibspng(benchmark::State& state) {
    for (auto _ : state) {
        spng_ctx* ctx = spng_ctx_new(0);
        spng_set_png_buffer(ctx, Photo24().data(), Photo24().size());
        size_t size = 0;
        // Asks for the size as 8-bit RGB, 18,000 × 4000 bytes here. A failed decode marks an
        // error, but the context is still freed.
        spng_decoded_image_size(ctx, SPNG_FMT_RGB8, &size);
        std::vector<uint8_t> pixels(size);
        if (spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_RGB8, 0) != 0)
            state.SkipWithError("libspng refused the picture");
        spng_ctx_free(ctx);
        benchmark::DoNotOptimize(pixels.data());
    }
}

// The save command's settings: adaptive filters, level 9, no alpha.
void BM_EncodeOurs(benchmark::State& state) {
    TMemoryStream source;
    source.WriteBuffer(Photo8().data(), static_cast<int64_t>(Photo8().size()));
    source.SetPosition(0);
    TZdPNG png;
    png.LoadFromStream(source);
    // The encoder settings are fixed once, outside the timed loop.
    png.HasAlpha = false;
    png.FilterType = 0;
    png.CompressionLevel = 9;
    int64_t size = 0;
    for (auto _ : state) {
        TMemoryStream out;
        png.SaveToStream(out);
        // Only the last size is kept; with Iterations(1) that is the one run's output.
        size = out.Size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void WriteToMemory(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    // This is libpng's write callback: each piece of output is appended to the vector given as the
    // io pointer.
    out->insert(out->end(), data, data + count);
}

// libpng at level 9 with its default filters for a palette picture.
void BM_EncodeLibpng(benchmark::State& state) {
    TMemoryStream source;
    source.WriteBuffer(Photo8().data(), static_cast<int64_t>(Photo8().size()));
    source.SetPosition(0);
    TZdPNG picture;
    picture.LoadFromStream(source);
    const TBitmap& bitmap = picture.Bitmap();
    std::vector<png_color> palette;
    // The palette is taken from the loaded picture in order, so both encoders write the same
    // indices and colours.
    for (const TPaletteEntry& e : bitmap.Palette()->palPalEntry)
        palette.push_back({e.peRed, e.peGreen, e.peBlue});
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, WriteToMemory, nullptr);
        png_set_compression_level(png, 9);
        png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.Width()),
                     static_cast<png_uint_32>(bitmap.Height()), 8, PNG_COLOR_TYPE_PALETTE,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
        png_write_info(png, info);
        // Rows are written straight from the bitmap, top to bottom, without a copy.
        for (int y = 0; y < bitmap.Height(); ++y)
            png_write_row(png, bitmap.ScanLine(y));
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        size = out.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

BENCHMARK(BM_DecodeOurs)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeLibpng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecodeLibspng)->Unit(benchmark::kMillisecond)->UseRealTime();
// Each encoder runs once, so the time is one level-9 encode.
BENCHMARK(BM_EncodeOurs)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_EncodeLibpng)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE_FOLDER [benchmark options]\n", argv[0]);
        return 2;
    }
    // Removes the folder before Google Benchmark parses the rest: argv[1] takes the program name
    // and argv moves up one. "bench pics --benchmark_filter=X" becomes "bench
    // --benchmark_filter=X".
    gFolder = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
