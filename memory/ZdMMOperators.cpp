// Installs the process's memory manager: every form of the global operator new and delete goes
// to it, except the over-aligned ones, which go to the C library's aligned allocation. Linked
// into an executable, this replaces the C++ runtime's allocator before any static constructor
// runs (the manager needs no construction).
#include <algorithm>
#include <cstdlib>
#include <new>

#include "ZdMM.h"

namespace {

void* Allocate(size_t size) {
    for (;;) {
        if (void* address = ZdMM().GetMem(size))
            return address;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

void* AllocateAligned(size_t size, std::align_val_t alignment) {
    const size_t align = std::max(static_cast<size_t>(alignment), sizeof(void*));
    for (;;) {
        void* address = nullptr;
        if (posix_memalign(&address, align, std::max<size_t>(size, 1)) == 0)
            return address;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

template <typename Allocation>
void* NoThrow(Allocation allocation) noexcept {
    try {
        return allocation();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void Release(void* address) noexcept {
    if (address != nullptr)
        ZdMM().FreeMem(address);
}

// Runs after every other static destructor of the executable: the manager is dismantled at once
// when nothing is alive, else when the last block is freed.
struct TZdMMFinalization {
    ~TZdMMFinalization() { ZdMM().Finalize(); }
};
__attribute__((init_priority(101))) TZdMMFinalization gFinalization;

}  // namespace

void* operator new(size_t size) {
    return Allocate(size);
}
void* operator new[](size_t size) {
    return Allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return NoThrow([size] { return Allocate(size); });
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return NoThrow([size] { return Allocate(size); });
}
void operator delete(void* address) noexcept {
    Release(address);
}
void operator delete[](void* address) noexcept {
    Release(address);
}
void operator delete(void* address, size_t) noexcept {
    Release(address);
}
void operator delete[](void* address, size_t) noexcept {
    Release(address);
}
void operator delete(void* address, const std::nothrow_t&) noexcept {
    Release(address);
}
void operator delete[](void* address, const std::nothrow_t&) noexcept {
    Release(address);
}

void* operator new(size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return AllocateAligned(size, alignment);
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NoThrow([=] { return AllocateAligned(size, alignment); });
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return NoThrow([=] { return AllocateAligned(size, alignment); });
}
void operator delete(void* address, std::align_val_t) noexcept {
    std::free(address);
}
void operator delete[](void* address, std::align_val_t) noexcept {
    std::free(address);
}
void operator delete(void* address, size_t, std::align_val_t) noexcept {
    std::free(address);
}
void operator delete[](void* address, size_t, std::align_val_t) noexcept {
    std::free(address);
}
void operator delete(void* address, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(address);
}
void operator delete[](void* address, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(address);
}
