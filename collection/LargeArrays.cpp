#include "LargeArrays.h"

#include <cstdint>
#include <sys/mman.h>

namespace dovra {

namespace {

constexpr std::size_t hugePage = hugePageBytes;

std::size_t mappedSize(std::size_t bytes) {
    return wholeHugePages(bytes);
}

} // namespace

void askForHugePages(void* memory, std::size_t bytes) {
    if (bytes >= hugePage) {
        ::madvise(memory, bytes, MADV_HUGEPAGE);
    }
}

void* allocateLarge(std::size_t bytes) {
    if (bytes < hugePage) {
        return ::operator new(bytes);
    }
    if (bytes > static_cast<std::size_t>(-1) - 2 * hugePage) {
        throw std::bad_alloc();
    }
    // One huge page more than needed, so that an aligned stretch lies inside; the rest goes back.
    const std::size_t size = mappedSize(bytes);
    void* mapped = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    const std::size_t lead = (hugePage - address % hugePage) % hugePage;
    char* memory = static_cast<char*>(mapped) + lead;
    if (lead > 0) {
        ::munmap(mapped, lead);
    }
    ::munmap(memory + size, hugePage - lead);
    askForHugePages(memory, size);
    return memory;
}

void freeLarge(void* memory, std::size_t bytes) {
    if (!memory) {
        return;
    }
    if (bytes < hugePage) {
        ::operator delete(memory);
        return;
    }
    ::munmap(memory, mappedSize(bytes));
}

} // namespace dovra
