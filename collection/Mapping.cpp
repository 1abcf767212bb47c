// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mapping.h"

#include <cstring>
#include <new>
#include <sys/mman.h>
#include <type_traits>
#include <utility>

namespace dovra {

namespace {

void askForHugePages(void* memory, std::size_t bytes) {
    if (bytes >= hugePageBytes) {
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    }
}

char* mapAnonymous(std::size_t bytes) {
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        throw std::bad_alloc();
    }
    return static_cast<char*>(memory);
}

} // namespace

std::size_t Mapping::mappedBytes(std::size_t bytes) {
    return bytes < hugePageBytes ? bytes : static_cast<std::size_t>(wholeHugePages(bytes));
}

Mapping::Mapping(std::size_t bytes) {
    if (bytes == 0) {
        return;
    }
    if (bytes < hugePageBytes) {
        start_ = mapAnonymous(bytes);
        mapped_ = bytes;
        return;
    }
    if (bytes > static_cast<std::size_t>(-1) - 2 * hugePageBytes) {
        throw std::bad_alloc();
    }
    // One huge page more than needed, so that an aligned stretch lies inside; the rest goes back.
    const std::size_t size = mappedBytes(bytes);
    char* const mapped = mapAnonymous(size + hugePageBytes);
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t lead = (hugePageBytes - address % hugePageBytes) % hugePageBytes;
    if (lead > 0) {
        ::munmap(mapped, lead);
    }
    ::munmap(mapped + lead + size, hugePageBytes - lead);
    start_ = mapped + lead;
    mapped_ = size;
    askForHugePages(start_, size);
}

Mapping::Mapping(Mapping&& other) noexcept
    : start_(std::exchange(other.start_, nullptr)), used_(std::exchange(other.used_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

Mapping& Mapping::operator=(Mapping&& other) noexcept {
    if (this != &other) {
        Mapping gone(std::move(*this));
        start_ = std::exchange(other.start_, nullptr);
        used_ = std::exchange(other.used_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

Mapping::~Mapping() {
    static_assert(std::is_standard_layout_v<Mapping> && offsetof(Mapping, start_) == 0,
                  "CapRecord reads a block's texts' start as the first bytes of the block");
    if (start_) {
        ::munmap(start_, mapped_);
    }
}

char* Mapping::release() {
    used_ = 0;
    mapped_ = 0;
    return std::exchange(start_, nullptr);
}

Mapping Mapping::adopt(void* memory, std::size_t bytes) {
    Mapping taken;
    taken.start_ = static_cast<char*>(memory);
    taken.mapped_ = memory ? mappedBytes(bytes) : 0;
    return taken;
}

void Mapping::grow(std::size_t bytes) {
    if (bytes <= mapped_) {
        return;
    }
    if (!start_ || (bytes >= hugePageBytes && mapped_ < hugePageBytes)) {
        // Out of small pages: the little there is gets copied into memory with huge pages from
        // its first byte, as small pages moved by the kernel would stay small.
        Mapping grown(bytes);
        if (used_ > 0) {
            std::memcpy(grown.start_, start_, used_);
        }
        grown.used_ = used_;
        *this = std::move(grown);
        return;
    }
    // The kernel moves the pages, not their bytes.
    const std::size_t size = mappedBytes(bytes);
    void* grown = ::mremap(start_, mapped_, size, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED) {
        throw std::bad_alloc();
    }
    start_ = static_cast<char*>(grown);
    mapped_ = size;
    askForHugePages(start_, size);
}

void Mapping::releaseTail() {
    if (mapped_ < hugePageBytes) {
        return; // small pages, faulted in only as they were written
    }
    // Whole huge pages only, so that the one holding the last bytes in use stays whole.
    const std::uintptr_t from = wholeHugePages(reinterpret_cast<std::uintptr_t>(start_ + used_));
    const auto end = reinterpret_cast<std::uintptr_t>(start_ + mapped_);
    if (from < end) {
        ::madvise(reinterpret_cast<void*>(from), end - from, MADV_DONTNEED);
    }
}

} // namespace dovra
