#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace dovra {

inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// A count of bytes, or an address, rounded up to a huge page's border.
constexpr std::uint64_t wholeHugePages(std::uint64_t bytes) {
    return (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

// Memory for the large working arrays of a sort or a list of a million rows, asked for huge
// pages: on these machines every fault on fresh memory costs more than filling the page, and a
// 2 MiB page takes one fault where small pages take 512. Arrays under 2 MiB come from the heap,
// larger ones are mapped on their own, aligned to a huge page.
void* allocateLarge(std::size_t bytes); // throws std::bad_alloc
void freeLarge(void* memory, std::size_t bytes);
// Only advice: where the kernel gives none, the memory works all the same.
void askForHugePages(void* memory, std::size_t bytes);

// Where a large piece of memory starts, the bytes in use and the bytes mapped: for advice about
// the memory only, as it moves when what it holds outgrows it.
struct MemoryRoom {
    char* start = nullptr;
    std::size_t used = 0;
    std::size_t mapped = 0;
};

template <class T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <class U> LargeAllocator(const LargeAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) {
            throw std::bad_array_new_length();
        }
        return static_cast<T*>(allocateLarge(n * sizeof(T)));
    }
    void deallocate(T* memory, std::size_t n) { freeLarge(memory, n * sizeof(T)); }

    template <class U> bool operator==(const LargeAllocator<U>&) const { return true; }
};

template <class T> using LargeVector = std::vector<T, LargeAllocator<T>>;

} // namespace dovra
