#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes.h"

enum TSeekOrigin { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// A sequence of bytes with a position. Read and Write move what they can and return the count;
// ReadBuffer and WriteBuffer are the calls that raise when the full count cannot be moved.
class TStream : public TObject {
  public:
    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    virtual int64_t Seek(int64_t offset, int origin) = 0;

    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t position) { Seek(position, soFromBeginning); }
    virtual int64_t Size();
    // Copies count bytes from source (the whole source from its start when count is 0).
    int64_t CopyFrom(TStream& source, int64_t count);

  protected:
    // The position a seek from origin leads to in a stream of the given size.
    static int64_t SeekTarget(int64_t position, int64_t size, int64_t offset, int origin);
};

// A growable stream in memory; Memory() exposes its bytes so readers can work in place.
class TMemoryStream : public TStream {
  public:
    std::string ClassName() const override { return "TMemoryStream"; }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override { return static_cast<int64_t>(data_.size()); }

    uint8_t* Memory() { return data_.data(); }
    const uint8_t* Memory() const { return data_.data(); }
    void SetSize(int64_t size);
    void Clear();
    void LoadFromFile(const std::string& fileName);
    void SaveToFile(const std::string& fileName);

  private:
    std::vector<uint8_t> data_;
    int64_t position_ = 0;
};

enum TFileMode { fmOpenRead = 0, fmCreate = 1 };

class TFileStream : public TStream {
  public:
    // Raises EInOutError naming the file when it cannot be opened or created.
    TFileStream(const std::string& fileName, TFileMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::string ClassName() const override { return "TFileStream"; }
    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, int origin) override;

  protected:
    // Takes an open file over; it is closed with the stream.
    explicit TFileStream(std::FILE* file) : file_(file) {}
    std::FILE* File() const { return file_; }

  private:
    std::FILE* file_;
};
