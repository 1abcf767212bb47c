// SPDX-License-Identifier: GPL-3.0-or-later
#include "LargeArrays.h"

namespace dovra {

void* allocateLarge(std::size_t bytes) {
    // Arrays below hugePageBytes come from the heap; larger ones get their own mapping, handed
    // over by release.
    if (bytes < hugePageBytes) {
        return ::operator new(bytes);
    }
    return Mapping(bytes).release();
}

void freeLarge(void* memory, std::size_t bytes) {
    if (!memory) {
        return;
    }
    if (bytes < hugePageBytes) {
        ::operator delete(memory);
        return;
    }
    // The adopted Mapping releases the memory when it is destroyed; bytes must match the
    // allocation so that the same path is chosen.
    const Mapping gone = Mapping::adopt(memory, bytes);
}

} // namespace dovra
