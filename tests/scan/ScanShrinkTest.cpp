// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanShrink.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace dovra::scan {
namespace {

// An RGB picture with rows padded beyond their pixels, as QImage pads them.
struct Picture {
    int width;
    int height;
    std::ptrdiff_t bytesPerLine;
    std::vector<std::uint8_t> bytes;
    Picture(int w, int h, int padding = 0)
        : width(w), height(h), bytesPerLine(std::ptrdiff_t(w) * 3 + padding),
          bytes(std::size_t(bytesPerLine) * h, 0xEE) {}
    std::uint8_t* at(int x, int y) { return &bytes[std::size_t(y * bytesPerLine + x * 3)]; }
    ScanImage view() const { return {bytes.data(), width, height, bytesPerLine}; }
};

TEST(ShrinkScan, EachPixelIsTheAverageOfWhatItCovers) {
    // 2 × 2 blocks of their own colour on padded rows; halved, each becomes one pixel.
    Picture scan(6, 4, 2);
    const std::array<std::array<std::uint8_t, 3>, 6> blocks{
        {{10, 20, 30}, {200, 0, 100}, {0, 0, 0}, {255, 255, 255}, {1, 2, 3}, {90, 180, 45}}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const auto& colour = blocks[std::size_t(y / 2 * 3 + x / 2)];
            std::copy(colour.begin(), colour.end(), scan.at(x, y));
        }
    }
    // A pixel that differs from its block moves the block's average by a quarter.
    scan.at(1, 1)[0] = 50;
    Picture shrunk(3, 2, 3);
    ASSERT_TRUE(shrinkScan(scan.view(), shrunk.bytes.data(), 3, 2, shrunk.bytesPerLine));
    for (int b = 0; b < 6; ++b) {
        const std::uint8_t* p = shrunk.at(b % 3, b / 3);
        const auto& colour = blocks[std::size_t(b)];
        EXPECT_EQ(p[0], b == 0 ? 20 : colour[0]) << "block " << b;
        EXPECT_EQ(p[1], colour[1]) << "block " << b;
        EXPECT_EQ(p[2], colour[2]) << "block " << b;
    }
    EXPECT_EQ(shrunk.at(2, 0)[3], 0xEE) << "the padding stays the caller's";
}

TEST(ShrinkScan, AnUnevenShrinkKeepsTheHalvesApart) {
    // Dark left, bright right, shrunk by 2.5: the outer pixels are pure, the middle one mixed.
    Picture scan(15, 5);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 15; ++x) {
            std::fill_n(scan.at(x, y), 3, x < 7 ? 0 : 250);
        }
    }
    Picture shrunk(6, 2);
    ASSERT_TRUE(shrinkScan(scan.view(), shrunk.bytes.data(), 6, 2, shrunk.bytesPerLine));
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(shrunk.at(0, y)[1], 0);
        EXPECT_EQ(shrunk.at(5, y)[1], 250);
        EXPECT_GT(shrunk.at(2, y)[1], 0);
        EXPECT_LT(shrunk.at(2, y)[1], 250);
    }
}

TEST(ShrinkScan, SizesThatAreNoShrinkAreRefused) {
    Picture scan(8, 8);
    Picture target(8, 8);
    std::uint8_t* to = target.bytes.data();
    EXPECT_FALSE(shrinkScan(scan.view(), to, 9, 4, 27)) << "wider than the scan";
    EXPECT_FALSE(shrinkScan(scan.view(), to, 4, 0, 12));
    EXPECT_FALSE(shrinkScan(scan.view(), to, 4, 4, 11)) << "rows too short for the width";
    EXPECT_FALSE(shrinkScan({}, to, 4, 4, 12));
    EXPECT_FALSE(shrinkScan(scan.view(), nullptr, 4, 4, 12));
    EXPECT_TRUE(shrinkScan(scan.view(), to, 8, 8, 24)) << "the same size is a copy";
}

} // namespace
} // namespace dovra::scan
