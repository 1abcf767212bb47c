// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/PagePrefaulter.h"

#include "ResidentBytes.h"
#include "collection/LargeArrays.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace dovra {
namespace {

constexpr std::size_t mib = std::size_t{1} << 20;

bool kernelFaultsInOnAdvice() {
    void* page = ::mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    const bool done = ::madvise(page, 4096, MADV_POPULATE_WRITE) == 0;
    ::munmap(page, 4096);
    return done;
}

// Waits up to ten seconds for the bytes to be in memory; how many are.
std::size_t waitUntilResident(const char* from, std::size_t bytes) {
    std::size_t resident = residentBytes(from, from + bytes);
    for (int wait = 0; wait < 1000 && resident < bytes; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        resident = residentBytes(from, from + bytes);
    }
    return resident;
}

TEST(PagePrefaulter, FaultsInTheWholeHugePagesAskedForAndChangesNoByte) {
    if (!kernelFaultsInOnAdvice()) {
        GTEST_SKIP() << "this kernel has no MADV_POPULATE_WRITE; the prefaulter does nothing";
    }
    const std::size_t size = 4 * hugePageBytes;
    char* memory = static_cast<char*>(allocateLarge(size));
    memory[0] = 'a';                     // the first huge page, being written
    memory[hugePageBytes + 12345] = 'b'; // inside the ones asked for
    {
        PagePrefaulter prefaulter;
        // From inside the first huge page to just short of the end of the last one.
        prefaulter.ask({{memory + 100, memory + size - 1}});
        EXPECT_EQ(waitUntilResident(memory + hugePageBytes, 2 * hugePageBytes), 2 * hugePageBytes);
    }
    EXPECT_EQ(residentBytes(memory + 3 * hugePageBytes, memory + size), 0u)
        << "a huge page only partly asked for stays out";
    EXPECT_EQ(memory[0], 'a');
    EXPECT_EQ(memory[hugePageBytes + 12345], 'b');
    for (std::size_t at = hugePageBytes; at < 3 * hugePageBytes; at += 4096) {
        if (at != hugePageBytes + 8192) { // the page written above holds 'b' at 12345
            ASSERT_EQ(memory[at], 0) << at;
        }
    }
    freeLarge(memory, size);
}

// A later question replaces what was not yet done; memory given back meanwhile does no harm
// and holds up no range behind it.
TEST(PagePrefaulter, MemoryGoneOrAskedAgainDoesNoHarm) {
    const std::size_t size = 8 * hugePageBytes;
    char* gone = static_cast<char*>(allocateLarge(size));
    freeLarge(gone, size);
    char* kept = static_cast<char*>(allocateLarge(size));
    PagePrefaulter prefaulter;
    prefaulter.ask({{gone, gone + size}});
    prefaulter.ask({{kept, kept + size / 2}});
    // Range by range, past one that is gone.
    prefaulter.ask({{gone, gone + size}, {kept + size / 2, kept + size}});
    kept[size - 1] = 'z';
    if (kernelFaultsInOnAdvice()) {
        EXPECT_EQ(waitUntilResident(kept + size / 2, size / 2), size / 2);
    }
    EXPECT_EQ(kept[size - 1], 'z');
    freeLarge(kept, size);
}

} // namespace
} // namespace dovra
