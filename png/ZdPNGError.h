/*
 * Defines EZdPNG, the exception the PNG codec throws for errors it finds itself, and the fixed
 * texts it throws with. EZdPNG inherits every constructor of Exception, so a text is passed
 * straight in, as in throw EZdPNG(ZdPNGMessage::kNotPNG).
 */
#pragma once

#include "Exceptions.h"

// Every error the PNG codec detects itself.
class EZdPNG : public Exception {
  public:
    using Exception::Exception;
};

namespace ZdPNGMessage {

// Each text begins with the stage that raises it: whole-stream checks, header checks, image
// reading or writing.
inline constexpr const char* kNotPNG = "PNG LoadStream: Not PNG Format";
inline constexpr const char* kTwoIHDR = "Read Header(PNG): appear two IHDR";
inline constexpr const char* kColorType = "Read Header(PNG): Error ColorType";
inline constexpr const char* kCompression = "Read Header(PNG): not support Compression";
inline constexpr const char* kFilter = "Read Header(PNG): not supprt Filter";
inline constexpr const char* kInterlace = "Read Header(PNG): not interlace type";
inline constexpr const char* kGrayDepth = "Read Header(PNG): Error Bitdepth";
inline constexpr const char* kAlphaDepth = "Read Header(PNG): not Use AlphaChannel";
inline constexpr const char* kColorDepth = "Read Header(PNG): Error BitDepth";
inline constexpr const char* kZlib = "PNG LoadStream: Error ZLIB";
inline constexpr const char* kReadError = "Read Image (PNG): Read Error";
// A width or height of 0 or above 2^31 - 1, which no PNG file may have.
inline constexpr const char* kSize = "Read Header(PNG): Error Size";
inline constexpr const char* kIDATSize = "Write PNG Param: Err IDAT Size(min:256  max:100000)";
inline constexpr const char* kWriteError = "Write Image (PNG): Write Error";

}  // namespace ZdPNGMessage
