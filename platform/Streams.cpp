/*
 * Implements the stream classes. TStream's buffer calls raise when a transfer falls short, and
 * Size and CopyFrom are built only from the virtual Read, Write and Seek. TMemoryStream holds its
 * bytes in a vector with its own position and grows on writes past the end. TFileStream wraps a
 * stdio file and maps seek origins onto fseek.
 */
#include "Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

void TStream::ReadBuffer(void* buffer, int64_t count) {
    // A zero count never calls Read, so an empty transfer cannot fail.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError();
}

int64_t TStream::Size() {
    // Size seeks to the end and back, which leaves the position where it was.
    const int64_t here = Seek(0, soFromCurrent);
    const int64_t end = Seek(0, soFromEnd);
    Seek(here, soFromBeginning);
    return end;
}

int64_t TStream::SeekTarget(int64_t position, int64_t size, int64_t offset, int origin) {
    switch (origin) {
        case soFromBeginning:
            return offset;
        case soFromCurrent:
            return position + offset;
        case soFromEnd:
            return size + offset;
        default:
            // An unknown origin leaves the position where it is.
            return position;
    }
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
    if (count == 0) {
        // A count of 0 rewinds the source and copies all of it; the returned count is then the
        // source's size.
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr int64_t kChunk = 1 << 20;
    // The buffer holds at most 1 << 20 bytes, however large the copy.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min(count, kChunk)));
    for (int64_t left = count; left > 0;) {
        const int64_t n = std::min(left, kChunk);
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.data(), n);
        left -= n;
    }
    return count;
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
    const int64_t available = Size() - position_;
    // A negative position, or one at or past the end, reads nothing.
    if (count <= 0 || position_ < 0 || available <= 0)
        return 0;
    const int64_t n = std::min(count, available);
    std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
    if (count <= 0 || position_ < 0)
        return 0;
    const int64_t end = position_ + count;
    // For example, with a capacity of 100, a write ending at 101 reserves 150.
    if (end > Size()) {
        // Grow geometrically so that many small writes stay linear.
        if (static_cast<size_t>(end) > data_.capacity())
            data_.reserve(std::max(static_cast<size_t>(end), data_.capacity() * 3 / 2));
        // After a seek past the end, resize fills the gap with zeros.
        data_.resize(static_cast<size_t>(end));
    }
    std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
    position_ = end;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, int origin) {
    position_ = SeekTarget(position_, Size(), offset, origin);
    return position_;
}

void TMemoryStream::SetSize(int64_t size) {
    data_.resize(static_cast<size_t>(std::max<int64_t>(size, 0)));
    // Shrinking pulls the position back to the new end.
    position_ = std::min(position_, Size());
}

void TMemoryStream::Clear() {
    data_.clear();
    // shrink_to_fit asks the vector to release its memory as well.
    data_.shrink_to_fit();
    position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
    TFileStream file(fileName, fmOpenRead);
    const int64_t size = file.Size();
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.ReadBuffer(bytes.data(), size);
    data_.swap(bytes);
    position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) {
    TFileStream file(fileName, fmCreate);
    file.WriteBuffer(data_.data(), Size());
}

TFileStream::TFileStream(const std::string& fileName, TFileMode mode)
    : file_(std::fopen(fileName.c_str(), mode == fmCreate ? "w+b" : "rb")) {
    if (file_ == nullptr) {
        const char* action = mode == fmCreate ? "Cannot create file \"" : "Cannot open file \"";
        throw EInOutError(action + fileName + "\". " + std::strerror(errno));
    }
}

TFileStream::~TFileStream() {
    std::fclose(file_);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
    if (count <= 0)
        return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t TFileStream::Seek(int64_t offset, int origin) {
    const int whence = origin == soFromCurrent ? SEEK_CUR
                       : origin == soFromEnd   ? SEEK_END
                                               : SEEK_SET;
    // A zero move from the current position only needs ftell, so fseek is skipped.
    if (offset != 0 || origin != soFromCurrent)
        std::fseek(file_, offset, whence);
    return std::ftell(file_);
}
