#include "JpegCodec.h"

// clang-format off
#include <cstdio>  // jpeglib.h needs FILE and size_t first
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <string>

#include "PixelRows.h"

namespace {

// libjpeg gets the address of `manager` and hands it back to the callbacks.
struct TJpegError {
    jpeg_error_mgr manager{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void JumpBack(j_common_ptr info) {
    auto* error = reinterpret_cast<TJpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

// Data that ends early only earns a warning from libjpeg, which then pads the picture with
// grey; such a picture is refused like any other broken one. Other warnings are let pass.
void OnMessage(j_common_ptr info, int level) {
    const int code = info->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        JumpBack(info);
}

void UseErrorHandler(jpeg_error_mgr*& err, TJpegError& error) {
    err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JumpBack;
    error.manager.emit_message = OnMessage;
}

[[noreturn]] void Fail(const TJpegError& error) {
    throw EInvalidGraphic(error.message);
}

// Owns a decompressor; destroying one that was never created is harmless.
struct TDecompressor {
    TJpegError error;
    jpeg_decompress_struct info{};
    TDecompressor() { UseErrorHandler(info.err, error); }
    ~TDecompressor() { jpeg_destroy_decompress(&info); }
    TDecompressor(const TDecompressor&) = delete;
    TDecompressor& operator=(const TDecompressor&) = delete;
};

struct TCompressor {
    TJpegError error;
    jpeg_compress_struct info{};
    unsigned char* buffer = nullptr;  // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
    TCompressor() { UseErrorHandler(info.err, error); }
    ~TCompressor() {
        jpeg_destroy_compress(&info);
        std::free(buffer);
    }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;
};

// Each step below calls libjpeg inside its own setjmp and holds nothing but plain values, so
// the jump back skips no destructor. They return false when libjpeg reported an error.

bool ReadHeader(TDecompressor& d, const uint8_t* data, size_t size) {
    if (setjmp(d.error.jump) != 0)
        return false;
    jpeg_create_decompress(&d.info);
    jpeg_mem_src(&d.info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d.info, TRUE);
    return true;
}

// Adobe's CMYK files store the inks inverted, as nearly all CMYK JPEG files do.
void CmykToBgr(const uint8_t* cmyk, uint8_t* bgr, unsigned width, bool inverted) {
    for (unsigned x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const auto ink = [&](int i) { return inverted ? cmyk[i] : 255 - cmyk[i]; };
        const int k = ink(3);
        bgr[0] = static_cast<uint8_t>(ink(2) * k / 255);
        bgr[1] = static_cast<uint8_t>(ink(1) * k / 255);
        bgr[2] = static_cast<uint8_t>(ink(0) * k / 255);
    }
}

bool ReadRows(TDecompressor& d, uint8_t* top, ptrdiff_t stride, uint8_t* cmykRow) {
    if (setjmp(d.error.jump) != 0)
        return false;
    jpeg_start_decompress(&d.info);
    while (d.info.output_scanline < d.info.output_height) {
        uint8_t* row = top + stride * static_cast<ptrdiff_t>(d.info.output_scanline);
        JSAMPROW target = cmykRow != nullptr ? cmykRow : row;
        jpeg_read_scanlines(&d.info, &target, 1);
        if (cmykRow != nullptr)
            CmykToBgr(cmykRow, row, d.info.output_width, d.info.saw_Adobe_marker != 0);
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

bool WriteRows(TCompressor& c, const TBitmap& bitmap, const TJpegSettings& settings) {
    if (setjmp(c.error.jump) != 0)
        return false;
    jpeg_create_compress(&c.info);
    jpeg_mem_dest(&c.info, &c.buffer, &c.size);
    c.info.image_width = static_cast<JDIMENSION>(bitmap.Width());
    c.info.image_height = static_cast<JDIMENSION>(bitmap.Height());
    c.info.input_components = 3;
    c.info.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&c.info);
    if (settings.Grayscale)
        jpeg_set_colorspace(&c.info, JCS_GRAYSCALE);
    jpeg_set_quality(&c.info, settings.Quality, TRUE);
    if (settings.Progressive)
        jpeg_simple_progression(&c.info);
    jpeg_start_compress(&c.info, TRUE);
    const ptrdiff_t stride = -static_cast<ptrdiff_t>(bitmap.RowSize());
    const uint8_t* top = bitmap.Bits() + static_cast<size_t>(bitmap.Height() - 1) *
                                             static_cast<size_t>(bitmap.RowSize());
    while (c.info.next_scanline < c.info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(top + stride * c.info.next_scanline);
        jpeg_write_scanlines(&c.info, &row, 1);
    }
    jpeg_finish_compress(&c.info);
    return true;
}

}  // namespace

void DecodeJpeg(const uint8_t* data, size_t size, TBitmap& into) {
    TDecompressor d;
    if (!ReadHeader(d, data, size))
        Fail(d.error);
    const J_COLOR_SPACE space = d.info.jpeg_color_space;
    const bool cmyk = space == JCS_CMYK || space == JCS_YCCK;
    if (space != JCS_GRAYSCALE && space != JCS_YCbCr && space != JCS_RGB && !cmyk)
        throw EInvalidGraphic("JPEG colour space " + std::to_string(space) + " is not supported");
    d.info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    d.info.dct_method = JDCT_ISLOW;
    const int width = static_cast<int>(d.info.image_width);
    const int height = static_cast<int>(d.info.image_height);
    OpenedPixelBlockSize(width, height, 24, "JPEG");
    into.Allocate(width, height, pf24bit);
    std::vector<uint8_t> cmykRow(cmyk ? static_cast<size_t>(width) * 4 : 0);
    uint8_t* top =
        into.Bits() + static_cast<size_t>(height - 1) * static_cast<size_t>(into.RowSize());
    if (!ReadRows(d, top, -static_cast<ptrdiff_t>(into.RowSize()), cmyk ? cmykRow.data() : nullptr))
        Fail(d.error);
}

std::vector<uint8_t> EncodeJpeg(const TBitmap& bitmap, const TJpegSettings& settings) {
    if (bitmap.Empty())
        throw EInvalidGraphic("An empty picture cannot be saved as JPEG");
    TBitmap converted;
    const TBitmap* source = &bitmap;
    if (bitmap.PixelFormat() != pf24bit) {
        converted.Assign(&bitmap);
        converted.SetPixelFormat(pf24bit);
        source = &converted;
    }
    TCompressor c;
    if (!WriteRows(c, *source, settings))
        Fail(c.error);
    return {c.buffer, c.buffer + c.size};
}
