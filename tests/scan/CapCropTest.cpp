// SPDX-License-Identifier: GPL-3.0-or-later
// Cutting a cap out of the scan: the square's size and place, what is transparent, the border
// of the scan, and the scaling down of large squares.
#include "scan/CapCrop.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace dovra::scan {
namespace {

// A scan whose every pixel tells where it lies: R = x % 256, G = y % 256, B = 77; rows padded.
struct CodedScan {
    int width;
    int height;
    std::ptrdiff_t stride;
    std::vector<std::uint8_t> pixels;

    CodedScan(int w, int h) : width(w), height(h), stride(w * 3 + 5) {
        pixels.assign(std::size_t(stride) * h, 0);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &pixels[std::size_t(y * stride + x * 3)];
                p[0] = std::uint8_t(x % 256);
                p[1] = std::uint8_t(y % 256);
                p[2] = 77;
            }
        }
    }
    ScanImage view() const { return {pixels.data(), width, height, stride}; }
};

const std::uint8_t* at(const CapCrop& crop, int x, int y) {
    return &crop.rgba[std::size_t((y * crop.width + x) * 4)];
}

// The scan's column and row of the crop's first pixel, read from the pixels' codes: right where
// the crop begins within the scan's first 256 columns and rows.
std::pair<int, int> origin(const CapCrop& crop, int x, int y) {
    const std::uint8_t* p = at(crop, x, y);
    return {(p[0] - x) & 255, (p[1] - y) & 255};
}

TEST(CropCap, SquareOfTheDiameterAndMarginAtTheScansResolution) {
    const CodedScan scan(600, 500);
    for (const CapCircle cap : {CapCircle{150, 120, 100}, CapCircle{150.4, 119.7, 100.2}}) {
        const CapCrop crop = cropCap(scan.view(), cap);
        // 200 pixels across and 4 % of that on each side.
        ASSERT_EQ(crop.width, 216);
        ASSERT_EQ(crop.height, 216);
        ASSERT_EQ(crop.rgba.size(), 216u * 216 * 4);
        // Pixel for pixel the scan's, the circle's centre in the middle within half a pixel.
        const auto [left, top] = origin(crop, 108, 108);
        EXPECT_LE(std::abs(left + (crop.width - 1) / 2.0 - cap.x), 0.5);
        EXPECT_LE(std::abs(top + (crop.height - 1) / 2.0 - cap.y), 0.5);
        for (const auto& [x, y] : {std::pair{40, 108}, std::pair{108, 180}, std::pair{150, 60}}) {
            EXPECT_EQ(origin(crop, x, y), std::pair(left, top)) << x << "," << y;
            EXPECT_EQ(at(crop, x, y)[2], 77);
            EXPECT_EQ(at(crop, x, y)[3], 255) << "inside the circle";
        }
    }
}

TEST(CropCap, TransparentOutsideTheCircleWithASoftEdge) {
    const CodedScan scan(600, 500);
    const CapCircle cap{150.3, 120.6, 100};
    const CapCrop crop = cropCap(scan.view(), cap);
    const auto [left, top] = origin(crop, crop.width / 2, crop.height / 2);
    int partly = 0;
    for (int y = 0; y < crop.height; ++y) {
        for (int x = 0; x < crop.width; ++x) {
            const double d = std::hypot(left + x - cap.x, top + y - cap.y);
            const int alpha = at(crop, x, y)[3];
            if (d <= cap.radius - 1) {
                ASSERT_EQ(alpha, 255) << x << "," << y;
            } else if (d >= cap.radius + 1) {
                ASSERT_EQ(alpha, 0) << x << "," << y;
            } else if (alpha > 0 && alpha < 255) {
                ++partly;
            }
        }
    }
    EXPECT_GT(partly, 100) << "the outline is blended over a pixel";
    // The colour stays the scan's where it is transparent: straight alpha, not premultiplied.
    EXPECT_EQ(at(crop, 0, 0)[0], left % 256);
    EXPECT_EQ(at(crop, 0, 0)[2], 77);
}

TEST(CropCap, WhereTheSquareReachesBeyondTheScanItIsTransparent) {
    const CodedScan scan(400, 300);
    // Near the top left corner: the square begins some 30 pixels left of and 20 above the scan.
    const CapCircle cap{78, 88, 100};
    const CapCrop crop = cropCap(scan.view(), cap);
    ASSERT_EQ(crop.width, 216);
    auto [left, top] = origin(crop, crop.width / 2, crop.height / 2);
    left -= 256; // it begins left of and above the scan
    top -= 256;
    EXPECT_LE(std::abs(left + 107.5 - cap.x), 0.5);
    EXPECT_LE(std::abs(top + 107.5 - cap.y), 0.5);
    for (int y = 0; y < crop.height; ++y) {
        for (int x = 0; x < crop.width; ++x) {
            const std::uint8_t* p = at(crop, x, y);
            if (left + x < 0 || top + y < 0) {
                ASSERT_EQ(p[3], 0) << x << "," << y;
                ASSERT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
            } else if (std::hypot(left + x - cap.x, top + y - cap.y) < cap.radius - 1) {
                ASSERT_EQ(p[3], 255) << x << "," << y;
                ASSERT_EQ(p[0], (left + x) % 256) << x << "," << y;
            }
        }
    }
}

TEST(CropCap, LargeSquaresAreScaledDownToTheLargestSide) {
    // A scan of two halves, red left and blue right, and a cap of 1,500 pixels on the line.
    const int width = 2400;
    const int height = 2000;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[std::size_t((y * width + x) * 3)];
            p[0] = x < width / 2 ? 200 : 0;
            p[2] = x < width / 2 ? 0 : 200;
        }
    }
    const ScanImage scan{pixels.data(), width, height, width * 3};
    const CapCrop crop = cropCap(scan, {1200, 1000, 750});
    ASSERT_EQ(crop.width, 1024);
    ASSERT_EQ(crop.height, 1024);
    const std::uint8_t* left = at(crop, 300, 512);
    const std::uint8_t* right = at(crop, 700, 512);
    EXPECT_EQ(left[0], 200);
    EXPECT_EQ(left[2], 0);
    EXPECT_EQ(right[2], 200);
    EXPECT_EQ(at(crop, 512, 512)[3], 255);
    EXPECT_EQ(at(crop, 2, 2)[3], 0);
    // Where the square reaches beyond the scan, the pixels of the edge are averaged with
    // transparent ones: their colour stays the scan's, not darkened towards the transparent
    // black, as averaging premultiplied colours keeps it.
    const CapCrop atBorder = cropCap(scan, {700, 1000, 750});
    ASSERT_EQ(atBorder.width, 1024);
    int edges = 0;
    for (int x = 0; x < 200; ++x) {
        const std::uint8_t* p = at(atBorder, x, 512);
        if (p[3] > 0 && p[3] < 255) {
            ++edges;
            EXPECT_NEAR(p[0], 200, 2) << x;
        }
    }
    EXPECT_GT(edges, 0);
    // Smaller limits are kept, and a square no larger than the limit is not scaled.
    EXPECT_EQ(cropCap(scan, {1200, 1000, 750}, 300).width, 300);
    EXPECT_EQ(cropCap(scan, {1200, 1000, 100}, 300).width, 216);
}

TEST(CropCap, UnusableCirclesOrScansGiveAnEmptyCrop) {
    const CodedScan scan(100, 100);
    const CapCircle unusable[] = {
        {50, 50, 0}, {50, 50, -3}, {NAN, 50, 10}, {50, INFINITY, 10}, {50, 50, 1e9}};
    for (const CapCircle& cap : unusable) {
        const CapCrop crop = cropCap(scan.view(), cap);
        EXPECT_EQ(crop.width, 0);
        EXPECT_TRUE(crop.rgba.empty());
    }
    EXPECT_TRUE(cropCap({}, {50, 50, 10}).rgba.empty());
    // A circle wholly outside the scan gives a square with nothing in it.
    const CapCrop outside = cropCap(scan.view(), {500, 500, 10});
    ASSERT_EQ(outside.width, 22);
    for (std::size_t i = 3; i < outside.rgba.size(); i += 4) {
        ASSERT_EQ(outside.rgba[i], 0);
    }
}

} // namespace
} // namespace dovra::scan
