// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailingAllocations.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// The number of allocations still to pass before one fails; any negative value means no allocation
// is set to fail.
std::atomic<long> failAfter{-1};

// Each call takes one from a non-negative count, and only the call that takes it from 0 to -1
// fails: with a count of 2, the third call fails. The compare-exchange reloads `left` when it
// loses a race, so two threads never take the same count.
bool allocationFails() {
    long left = failAfter.load();
    while (left >= 0) {
        if (failAfter.compare_exchange_weak(left, left - 1)) {
            return left == 0;
        }
    }
    return false;
}

} // namespace

// Defined beside failAllocationAfter, so that a program calling it links these too.
void* operator new(std::size_t size) {
    if (allocationFails()) {
        throw std::bad_alloc();
    }
    // A request for 0 bytes asks malloc for 1, so that a valid allocation never comes back as
    // null.
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace dovra::test {

void failAllocationAfter(long count) {
    failAfter.store(count);
}

} // namespace dovra::test
