#pragma once

#include <cstddef>
#include <cstdint>

// Pixel memory that several views can map at once: an anonymous file in memory. Every view of
// one mapping sees the same bytes, so a DIB section drawn through a second view changes the
// DIB's own pixels. The memory starts zero-filled and is reserved when the mapping is made, so
// running short shows up here as EOutOfResources rather than as a fault on first touch. Each
// mapping holds one file descriptor while it lives.
class TFileMapping {
  public:
    // Raises EOutOfResources when the memory cannot be had (also for a size of 0).
    explicit TFileMapping(size_t size);
    ~TFileMapping();
    TFileMapping(const TFileMapping&) = delete;
    TFileMapping& operator=(const TFileMapping&) = delete;

    size_t Size() const { return size_; }
    int Handle() const { return fd_; }

  private:
    int fd_;
    size_t size_;
};

// One writable view of a whole mapping. A view keeps the memory alive on its own: it may outlive
// the TFileMapping it was made from.
class TMappedView {
  public:
    // Raises EOutOfResources when the view cannot be made.
    explicit TMappedView(const TFileMapping& mapping);
    ~TMappedView();
    TMappedView(TMappedView&& other) noexcept;
    TMappedView& operator=(TMappedView&& other) noexcept;
    TMappedView(const TMappedView&) = delete;
    TMappedView& operator=(const TMappedView&) = delete;

    uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

  private:
    void Release() noexcept;
    uint8_t* data_;
    size_t size_;
};
