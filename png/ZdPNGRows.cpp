/*
 * Helpers for PNG scanlines: pass sizes for the seven-pass Adam7 interlace, the total row count,
 * packed row widths, and the five PNG filters, applied by FilterRow and undone by UnfilterRow one
 * row at a time against the row above. A row is count filtered bytes, and Up, Average and Paeth
 * read count bytes of previous as well. With SSE2, Average and Paeth over three- or four-byte
 * pixels run a vector path that gives the same bytes as the scalar loops used otherwise.
 */
#include "ZdPNGRows.h"

#include <cstdlib>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Counts XStart, XStart + XStep and so on below width: width 10, XStart 4, XStep 8 gives 1; a
// width at or under XStart gives 0.
int TZdPNGPass::Columns(int width) const {
    return width > XStart ? (width - XStart + XStep - 1) / XStep : 0;
}

int TZdPNGPass::Rows(int height) const {
    return height > YStart ? (height - YStart + YStep - 1) / YStep : 0;
}

// Interlaced totals add the seven Adam7 passes: two every eighth row from 0, one every eighth from
// 4, every fourth from 0 and from 2, every second from 0 and from 1. Height 10 gives 2+2+1+3+2+5+5
// = 20.
int64_t RowTotal(int height, bool interlaced) {
    const int64_t h = height;
    if (!interlaced)
        return h;
    int64_t total = 2 * ((h + 7) / 8) + (h + 3) / 4 + (h + 1) / 2;
    if (h >= 5)
        total += (h + 3) / 8;
    if (h >= 3)
        total += (h + 1) / 4;
    if (h >= 2)
        total += h / 2;
    return total;
}

// Ten 2-bit pixels take 20 bits, so 3 bytes; 64-bit math keeps wide rows from overflowing.
int64_t PackedRowBytes(int64_t pixels, int bitsPerPixel) {
    return (pixels * bitsPerPixel + 7) / 8;
}

namespace {

// Picks whichever of left a, above b or upper-left c is nearest a + b - c, ties going to a, then
// b: a 10, b 20, c 15 gives 15.
inline uint8_t Paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    if (pa <= pb && pa <= pc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

// The first bpp bytes have no left neighbour and stay; later bytes add already decoded ones.
void UnfilterSub(uint8_t* row, size_t count, size_t bpp) {
    for (size_t i = bpp; i < count; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
}

void UnfilterUp(uint8_t* row, const uint8_t* previous, size_t count) {
    for (size_t i = 0; i < count; ++i)
        row[i] = static_cast<uint8_t>(row[i] + previous[i]);
}

void UnfilterAverageScalar(uint8_t* row, const uint8_t* previous, size_t count, size_t bpp) {
    for (size_t i = 0; i < count; ++i) {
        // A missing left byte counts as 0; the int sum cannot wrap before halving.
        const int left = i >= bpp ? row[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(row[i] + ((left + previous[i]) >> 1));
    }
}

void UnfilterPaethScalar(uint8_t* row, const uint8_t* previous, size_t count, size_t bpp) {
    // For the first pixel, left and upper-left are 0, where Paeth always yields the byte above.
    for (size_t i = 0; i < bpp && i < count; ++i)
        row[i] = static_cast<uint8_t>(row[i] + previous[i]);
    for (size_t i = bpp; i < count; ++i)
        row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], previous[i], previous[i - bpp]));
}

#ifdef __SSE2__

// Three- and four-byte pixels are unfiltered a whole pixel at a time in 16-bit lanes: the
// predictor of each byte depends on the pixel to its left only, never on its neighbours.
// Pixels travel through a register, not through memory: a narrow store followed by a wide
// load of the same bytes would stall every pixel.
template <size_t Bpp>
inline __m128i LoadPixel(const uint8_t* p) {
    // Bytes widen to 16-bit lanes so their sums and differences fit without wrapping.
    uint32_t value = p[0] | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
    if constexpr (Bpp == 4)
        value |= uint32_t{p[3]} << 24;
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(value)), _mm_setzero_si128());
}

template <size_t Bpp>
inline void StorePixel(uint8_t* p, __m128i pixel) {
    // Lanes already lie in 0 to 255, so the saturating pack is exact.
    const auto value =
        static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, _mm_setzero_si128())));
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    if constexpr (Bpp == 4)
        p[3] = static_cast<uint8_t>(value >> 24);
}

inline __m128i Abs16(__m128i x) {
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

inline __m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

template <size_t Bpp>
void UnfilterPaethPixels(uint8_t* row, const uint8_t* previous, size_t count) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128();
    // a and c carry the decoded left and upper-left pixels into the next step; both start at zero,
    // as in the scalar first-pixel rule.
    __m128i c = _mm_setzero_si128();
    for (size_t i = 0; i < count; i += Bpp) {
        const __m128i b = LoadPixel<Bpp>(previous + i);
        const __m128i x = LoadPixel<Bpp>(row + i);
        const __m128i bc = _mm_sub_epi16(b, c);
        const __m128i ac = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(bc);
        const __m128i pb = Abs16(ac);
        const __m128i pc = Abs16(_mm_add_epi16(ac, bc));
        const __m128i smallest = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
        // Ties go to a, then b, as in the scalar Paeth.
        const __m128i predictor =
            Select(_mm_cmpeq_epi16(smallest, pa), a, Select(_mm_cmpeq_epi16(smallest, pb), b, c));
        // Masking to the low byte gives the wrap of byte addition.
        a = _mm_and_si128(_mm_add_epi16(x, predictor), low);
        c = b;
        StorePixel<Bpp>(row + i, a);
    }
}

template <size_t Bpp>
void UnfilterAveragePixels(uint8_t* row, const uint8_t* previous, size_t count) {
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128();
    for (size_t i = 0; i < count; i += Bpp) {
        const __m128i b = LoadPixel<Bpp>(previous + i);
        const __m128i x = LoadPixel<Bpp>(row + i);
        a = _mm_and_si128(_mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, b), 1)), low);
        StorePixel<Bpp>(row + i, a);
    }
}

#endif

void UnfilterAverage(uint8_t* row, const uint8_t* previous, size_t count, size_t bpp) {
#ifdef __SSE2__
    // The vector path takes whole pixels only, so a count that is not a multiple of bpp goes
    // scalar.
    if (bpp == 3 && count % 3 == 0)
        return UnfilterAveragePixels<3>(row, previous, count);
    if (bpp == 4 && count % 4 == 0)
        return UnfilterAveragePixels<4>(row, previous, count);
#endif
    UnfilterAverageScalar(row, previous, count, bpp);
}

void UnfilterPaeth(uint8_t* row, const uint8_t* previous, size_t count, size_t bpp) {
#ifdef __SSE2__
    if (bpp == 3 && count % 3 == 0)
        return UnfilterPaethPixels<3>(row, previous, count);
    if (bpp == 4 && count % 4 == 0)
        return UnfilterPaethPixels<4>(row, previous, count);
#endif
    UnfilterPaethScalar(row, previous, count, bpp);
}

}  // namespace

void UnfilterRow(TZdPNGFilter filter, uint8_t* row, const uint8_t* previous, size_t count,
                 int bpp) {
    const auto distance = static_cast<size_t>(bpp);
    switch (filter) {
        case pngFilterNone:
            break;
        case pngFilterSub:
            UnfilterSub(row, count, distance);
            break;
        case pngFilterUp:
            UnfilterUp(row, previous, count);
            break;
        case pngFilterAverage:
            UnfilterAverage(row, previous, count, distance);
            break;
        case pngFilterPaeth:
            UnfilterPaeth(row, previous, count, distance);
            break;
    }
}

void FilterRow(TZdPNGFilter filter, const uint8_t* row, const uint8_t* previous, size_t count,
               int bpp, uint8_t* out) {
    const auto d = static_cast<size_t>(bpp);
    // head is min(bpp, count): the bytes with no left neighbour, so a row shorter than one pixel
    // stays in bounds.
    const size_t head = d < count ? d : count;
    switch (filter) {
        case pngFilterNone:
            std::memcpy(out, row, count);
            break;
        case pngFilterSub:
            std::memcpy(out, row, head);
            for (size_t i = d; i < count; ++i)
                out[i] = static_cast<uint8_t>(row[i] - row[i - d]);
            break;
        case pngFilterUp:
            for (size_t i = 0; i < count; ++i)
                out[i] = static_cast<uint8_t>(row[i] - previous[i]);
            break;
        case pngFilterAverage:
            // With no left byte the Average predictor is half the byte above.
            for (size_t i = 0; i < head; ++i)
                out[i] = static_cast<uint8_t>(row[i] - (previous[i] >> 1));
            for (size_t i = d; i < count; ++i)
                out[i] = static_cast<uint8_t>(row[i] - ((row[i - d] + previous[i]) >> 1));
            break;
        case pngFilterPaeth:
            // With no left byte the Paeth predictor is the byte above.
            for (size_t i = 0; i < head; ++i)
                out[i] = static_cast<uint8_t>(row[i] - previous[i]);
            for (size_t i = d; i < count; ++i)
                out[i] =
                    static_cast<uint8_t>(row[i] - Paeth(row[i - d], previous[i], previous[i - d]));
            break;
    }
}
