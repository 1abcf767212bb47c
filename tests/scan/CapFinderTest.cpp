// SPDX-License-Identifier: GPL-3.0-or-later
// The reading order of the caps found, and findCaps on images that hold no tray at all.
#include "scan/CapFinder.h"

#include "TrayGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <numbers>
#include <random>
#include <vector>

namespace dovra::scan {
namespace {

// A grid of caps, `rows` by `columns`, turned by `degrees` about its top left cap, each centre
// moved up or down by up to `unevenness` radii; the caps in reading order.
std::vector<CapCircle> grid(int rows, int columns, double degrees, double unevenness,
                            unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-unevenness, unevenness);
    const double radius = 40;
    const double pitch = 2.2 * radius;
    const double turn = degrees * std::numbers::pi / 180;
    std::vector<CapCircle> caps;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const double x = column * pitch;
            const double y = row * pitch + offset(random) * radius;
            caps.push_back({500 + x * std::cos(turn) - y * std::sin(turn),
                            300 + x * std::sin(turn) + y * std::cos(turn), radius});
        }
    }
    return caps;
}

bool sameOrder(const std::vector<CapCircle>& a, const std::vector<CapCircle>& b) {
    return std::equal(
        a.begin(), a.end(), b.begin(), b.end(),
        [](const CapCircle& p, const CapCircle& q) { return p.x == q.x && p.y == q.y; });
}

TEST(SortInReadingOrder, RowsTopToBottomEachLeftToRight) {
    struct Case {
        const char* name;
        int rows;
        int columns;
        double degrees;
        double unevenness;
    };
    const Case cases[] = {
        {"square", 10, 7, 0, 0},
        {"uneven rows", 10, 7, 0, 0.45},
        {"turned 10 degrees clockwise", 10, 7, 10, 0},
        {"turned 10 degrees anticlockwise", 10, 7, -10, 0},
        {"turned and uneven", 10, 7, 8, 0.3},
        {"one row", 1, 7, 5, 0},
        {"one column", 10, 1, 0, 0.2},
    };
    for (const Case& c : cases) {
        const std::vector<CapCircle> expected = grid(c.rows, c.columns, c.degrees, c.unevenness);
        for (unsigned seed = 0; seed < 5; ++seed) {
            std::vector<CapCircle> caps = expected;
            std::shuffle(caps.begin(), caps.end(), std::mt19937(seed));
            sortInReadingOrder(caps);
            EXPECT_TRUE(sameOrder(caps, expected)) << c.name << ", shuffled with seed " << seed;
        }
    }
}

TEST(SortInReadingOrder, RowsWithGapsStayRows) {
    // A tray not full: the second row lacks its first three caps, the last row all but one.
    std::vector<CapCircle> expected = grid(4, 5, 7, 0.2);
    expected.erase(expected.begin() + 5, expected.begin() + 8);
    expected.erase(expected.end() - 4, expected.end());
    std::vector<CapCircle> caps = expected;
    std::reverse(caps.begin(), caps.end());
    sortInReadingOrder(caps);
    EXPECT_TRUE(sameOrder(caps, expected));
}

TEST(SortInReadingOrder, NoneOrOneCapIsLeftAsItIs) {
    std::vector<CapCircle> none;
    sortInReadingOrder(none);
    EXPECT_TRUE(none.empty());
    std::vector<CapCircle> one{{3, 4, 5}};
    sortInReadingOrder(one);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].x, 3);
}

// A small tray, rows by columns, in the middle of an A4 scan.
generated::GeneratedTray smallTray(std::uint32_t seed, int rows, int columns) {
    generated::TraySetup setup;
    setup.seed = seed;
    setup.rows = rows;
    setup.columns = columns;
    return generated::generateTray(setup);
}

TEST(FindCaps, ReturnsTheCapsInReadingOrder) {
    const generated::GeneratedTray tray = smallTray(3, 3, 4);
    const std::vector<CapCircle> found = findCaps(generated::viewOf(tray.rgb));
    ASSERT_EQ(found.size(), tray.caps.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_LT(std::hypot(found[i].x - tray.caps[i].x, found[i].y - tray.caps[i].y),
                  0.1 * tray.caps[i].radius)
            << "cap " << i;
    }
}

TEST(FindCaps, PaddedRowsAreReadAsRows) {
    const generated::GeneratedTray tray = smallTray(4, 2, 3);
    // The same pixels with 7 bytes of padding after each row, as a decoder may leave them.
    const int stride = tray.rgb.cols * 3 + 7;
    std::vector<std::uint8_t> padded(std::size_t(stride) * tray.rgb.rows, 0xAB);
    for (int y = 0; y < tray.rgb.rows; ++y) {
        std::copy_n(tray.rgb.ptr<std::uint8_t>(y), tray.rgb.cols * 3,
                    &padded[std::size_t(y) * stride]);
    }
    const std::vector<CapCircle> found =
        findCaps({padded.data(), tray.rgb.cols, tray.rgb.rows, stride});
    EXPECT_EQ(found.size(), tray.caps.size());
}

// Images without caps, or without pixels: nothing found, nothing thrown.
TEST(FindCaps, DegenerateImagesGiveNoCaps) {
    struct Image {
        const char* name;
        int width;
        int height;
        int fill; // -1: noise
    };
    const Image images[] = {
        {"1 x 1", 1, 1, 128},
        {"1 x 2000", 1, 2000, 128},
        {"2000 x 1", 2000, 1, 0},
        {"all white", 800, 1100, 255},
        {"all black", 800, 1100, 0},
        {"noise", 800, 1100, -1},
        {"noise, scan sized", 2480, 3508, -1},
    };
    std::mt19937 random(7);
    for (const Image& image : images) {
        std::vector<std::uint8_t> pixels(std::size_t(image.width) * image.height * 3);
        for (std::uint8_t& value : pixels) {
            value = std::uint8_t(image.fill >= 0 ? image.fill : random() % 256);
        }
        const std::vector<CapCircle> found =
            findCaps({pixels.data(), image.width, image.height, image.width * 3});
        // Noise may show the odd ring by chance; a tray's worth it does not.
        EXPECT_LE(found.size(), image.fill >= 0 ? 0u : 2u) << image.name;
    }
    EXPECT_TRUE(findCaps({}).empty()) << "no pixels";
    const std::uint8_t pixel[3] = {1, 2, 3};
    EXPECT_TRUE(findCaps({pixel, 0, 1, 3}).empty()) << "no width";
    EXPECT_TRUE(findCaps({pixel, 1, -1, 3}).empty()) << "negative height";
    EXPECT_TRUE(findCaps({pixel, 1, 1, 2}).empty()) << "rows shorter than the width";
}

} // namespace
} // namespace dovra::scan
