// SPDX-License-Identifier: GPL-3.0-or-later
// Working arrays of a sort may be small or hundreds of megabytes; below 2 MiB they come from the
// heap, above it from huge pages. Either way they must hold what was put in, also while they
// grow across that line, and give their memory back to the path that gave it.
#include "collection/LargeArrays.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <numeric>

namespace dovra {
namespace {

constexpr std::size_t twoMiB = std::size_t{2} << 20;

TEST(LargeArrays, HoldWhatWasPutInOnEitherSideOfTheHugePageLine) {
    for (const std::size_t bytes :
         {std::size_t{1}, twoMiB - 1, twoMiB, twoMiB + 1, 5 * twoMiB + 12345}) {
        SCOPED_TRACE(bytes);
        auto* memory = static_cast<unsigned char*>(allocateLarge(bytes));
        ASSERT_NE(memory, nullptr);
        if (bytes >= twoMiB) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(memory) % twoMiB, 0u);
        }
        for (std::size_t i = 0; i < bytes; ++i) {
            memory[i] = static_cast<unsigned char>(i * 7);
        }
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            wrong += memory[i] != static_cast<unsigned char>(i * 7);
        }
        EXPECT_EQ(wrong, 0u);
        freeLarge(memory, bytes);
    }
}

TEST(LargeArrays, AVectorKeepsItsElementsWhileGrowingAcrossTheLine) {
    LargeVector<std::uint32_t> values;
    const std::size_t count = 3 * twoMiB / sizeof(std::uint32_t); // several regrowths
    for (std::size_t i = 0; i < count; ++i) {
        values.push_back(static_cast<std::uint32_t>(i));
    }
    LargeVector<std::uint32_t> expected(count);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(values, expected);
    values.resize(10);
    values.shrink_to_fit();
    EXPECT_EQ(values.size(), 10u);
    EXPECT_EQ(values.back(), 9u);
}

TEST(LargeArrays, AnImpossibleSizeThrowsRatherThanWrapsAround) {
    LargeAllocator<std::uint64_t> allocator;
    EXPECT_THROW((void)allocator.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
    EXPECT_THROW((void)allocateLarge(static_cast<std::size_t>(-1) - 100), std::bad_alloc);
}

} // namespace
} // namespace dovra
