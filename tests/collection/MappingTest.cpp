// SPDX-License-Identifier: GPL-3.0-or-later
// Every piece of memory the collection maps has one owner that knows its size: what it maps,
// grows, gives back in part and unmaps must be the same bytes however the piece was made.
#include "collection/Mapping.h"

#include "ResidentBytes.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>

namespace dovra {
namespace {

constexpr std::size_t kib = std::size_t{1} << 10;

// Whether the page holding the address is mapped at all, in memory or not.
bool isMapped(const char* address) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    unsigned char resident = 0;
    return ::mincore(
               reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / page * page), 1,
               &resident) == 0;
}

void fill(char* at, std::size_t bytes, unsigned seed) {
    for (std::size_t i = 0; i < bytes; ++i) {
        at[i] = static_cast<char>(i * 7 + seed);
    }
}

std::size_t wrongBytes(const char* at, std::size_t bytes, unsigned seed) {
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
        wrong += at[i] != static_cast<char>(i * 7 + seed);
    }
    return wrong;
}

TEST(Mapping, SmallPiecesAsAskedLargeOnesInWholeAlignedHugePages) {
    const struct {
        std::size_t asked;
        std::size_t mapped;
    } cases[] = {
        {4 * kib, 4 * kib},
        {64 * kib, 64 * kib},
        {hugePageBytes - 1, hugePageBytes - 1},
        {hugePageBytes, hugePageBytes},
        {hugePageBytes + 1, 2 * hugePageBytes},
        {5 * hugePageBytes + 12345, 6 * hugePageBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.asked);
        Mapping mapping(c.asked);
        EXPECT_EQ(mapping.size(), c.mapped);
        EXPECT_EQ(Mapping::mappedBytes(c.asked), c.mapped);
        EXPECT_EQ(mapping.used(), 0u);
        if (c.asked >= hugePageBytes) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mapping.data()) % hugePageBytes, 0u);
        }
        fill(mapping.data(), mapping.size(), 1); // every byte mapped can be written
        EXPECT_EQ(wrongBytes(mapping.data(), mapping.size(), 1), 0u);
    }
    EXPECT_THROW(Mapping(static_cast<std::size_t>(-1) - 100), std::bad_alloc);
}

// From small pages to small pages, into huge pages and on: the bytes in use come along.
TEST(Mapping, GrowingKeepsTheBytesInUse) {
    Mapping mapping(64 * kib);
    const std::size_t used = 60 * kib + 3;
    fill(mapping.data(), used, 5);
    mapping.setUsed(used);
    for (const std::size_t bytes :
         {128 * kib, 100 * kib, 3 * hugePageBytes, 4 * hugePageBytes + 1, 12 * hugePageBytes}) {
        SCOPED_TRACE(bytes);
        mapping.grow(bytes);
        EXPECT_GE(mapping.size(), bytes);
        EXPECT_EQ(mapping.used(), used);
        EXPECT_EQ(wrongBytes(mapping.data(), used, 5), 0u);
        if (bytes >= hugePageBytes) {
            EXPECT_EQ(mapping.size() % hugePageBytes, 0u);
        }
        mapping.data()[mapping.size() - 1] = 'e'; // the whole room is there
    }
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(mapping.data()) % hugePageBytes, 0u)
        << "copied into huge pages when it left the small ones";

    Mapping empty;
    empty.grow(hugePageBytes);
    EXPECT_EQ(empty.size(), hugePageBytes);
}

TEST(Mapping, TheTailGoesBackInWholeHugePagesPastTheBytesInUse) {
    Mapping mapping(4 * hugePageBytes);
    fill(mapping.data(), mapping.size(), 9);
    const std::size_t used = hugePageBytes + 100;
    mapping.setUsed(used);
    mapping.releaseTail();
    char* const tail = mapping.data() + 2 * hugePageBytes;
    EXPECT_EQ(residentBytes(tail, mapping.data() + mapping.size()), 0u);
    EXPECT_EQ(wrongBytes(mapping.data(), 2 * hugePageBytes, 9), 0u)
        << "the huge page holding the last bytes in use stays whole";
    EXPECT_EQ(tail[0], 0) << "still mapped, fresh again";

    Mapping small(64 * kib); // small pages are faulted in only where written: nothing to do
    fill(small.data(), small.size(), 3);
    small.releaseTail();
    EXPECT_EQ(wrongBytes(small.data(), small.size(), 3), 0u);
}

TEST(Mapping, TheMemoryIsGivenBackOnceByWhoeverOwnsItLast) {
    Mapping first(3 * hugePageBytes);
    first.setUsed(10);
    char* const memory = first.data();
    Mapping second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(first.size(), 0u);
    EXPECT_EQ(second.data(), memory);
    EXPECT_EQ(second.used(), 10u);

    Mapping third(64 * kib);
    char* const replaced = third.data();
    third = std::move(second);
    EXPECT_FALSE(isMapped(replaced)) << "what it held before goes";
    EXPECT_TRUE(isMapped(memory + 3 * hugePageBytes - 1));

    char* const handed = third.release();
    EXPECT_FALSE(third);
    EXPECT_EQ(handed, memory);
    EXPECT_TRUE(isMapped(memory));
    {
        const Mapping taken = Mapping::adopt(handed, 2 * hugePageBytes + 1);
        EXPECT_EQ(taken.size(), 3 * hugePageBytes);
    }
    EXPECT_FALSE(isMapped(memory));
    EXPECT_FALSE(isMapped(memory + 3 * hugePageBytes - 1));
}

} // namespace
} // namespace dovra
