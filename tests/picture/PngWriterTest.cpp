// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PngWriter.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace dovra::picture {
namespace {

// A cut-out cap as the import makes it: a colour gradient with a scanner's grain, see-through
// corners whose colours must survive as they are (they are straight, not premultiplied), and a
// half-transparent rim.
std::vector<std::uint8_t> capLike(int width, int height, std::uint32_t seed) {
    // The fixed seed makes each call with the same seed give the same grain, so every test run
    // sees the same pixels.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> grain(-6, 6);
    std::vector<std::uint8_t> rgba(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &rgba[(std::size_t(y) * width + x) * 4];
            // The integer ramp runs from 40 at x = 0 to just under 220 at the right edge; clamping
            // keeps the grain from overflowing a byte.
            p[0] = std::uint8_t(std::clamp(40 + 180 * x / width + grain(random), 0, 255));
            p[1] = std::uint8_t(std::clamp(200 - 150 * y / height + grain(random), 0, 255));
            p[2] = std::uint8_t(std::clamp(90 + grain(random), 0, 255));
            // The distance to the nearest border decides alpha: 0 gives transparent, 1
            // half-transparent, anything further opaque. In a 1 x 1 picture the only pixel is
            // transparent.
            const int edge = std::min({x, y, width - 1 - x, height - 1 - y});
            p[3] = edge == 0 ? 0 : edge == 1 ? 128 : 255;
        }
    }
    return rgba;
}

std::vector<std::uint8_t> decodedRgba(const QByteArray& png, int& width, int& height) {
    QBuffer buffer;
    buffer.setData(png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // RGBA8888 holds straight alpha, so colours under transparent pixels can be compared byte for
    // byte with the input.
    QImage image = reader.read().convertToFormat(QImage::Format_RGBA8888);
    width = image.width();
    height = image.height();
    std::vector<std::uint8_t> rgba;
    // Copying each row's width only leaves out any scanline padding, so the result is packed like
    // the input.
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = image.constScanLine(y);
        rgba.insert(rgba.end(), line, line + std::size_t(image.width()) * 4);
    }
    return rgba;
}

struct Size {
    int width;
    int height;
};

class PngWriterRoundTrip : public testing::TestWithParam<Size> {};

TEST_P(PngWriterRoundTrip, AnotherReaderGetsEveryByteBack) {
    const Size size = GetParam();
    const std::vector<std::uint8_t> rgba = capLike(size.width, size.height, 7);
    const QByteArray png = encodeRgbaPng(rgba.data(), size.width, size.height);
    int width = 0;
    int height = 0;
    const std::vector<std::uint8_t> back = decodedRgba(png, width, height);
    ASSERT_EQ(width, size.width);
    ASSERT_EQ(height, size.height);
    // Exact equality: every colour byte must come back, including those under alpha 0.
    EXPECT_TRUE(back == rgba) << "pixels differ after a round trip";
}

// Single pixels, single rows and columns, and a larger square test the edge cases of row and
// filter handling.
INSTANTIATE_TEST_SUITE_P(Sizes, PngWriterRoundTrip,
                         testing::Values(Size{1, 1}, Size{3, 2}, Size{1, 300}, Size{300, 1},
                                         Size{660, 660}));

TEST(PngWriter, PacksAScansGrainWellBelowItsRawSize) {
    constexpr int side = 400;
    const std::vector<std::uint8_t> rgba = capLike(side, side, 3);
    const QByteArray png = encodeRgbaPng(rgba.data(), side, side);
    // A store without compression, or packing the unfiltered bytes, comes close to the raw size.
    EXPECT_LT(double(png.size()), 0.6 * double(rgba.size()));
}

// The last call claims a width of 2^30 for a buffer of one pixel.
TEST(PngWriter, RefusesWhatIsNoPicture) {
    const std::vector<std::uint8_t> pixel(4, 255);
    EXPECT_THROW(encodeRgbaPng(nullptr, 1, 1), std::invalid_argument);
    EXPECT_THROW(encodeRgbaPng(pixel.data(), 0, 1), std::invalid_argument);
    EXPECT_THROW(encodeRgbaPng(pixel.data(), 1, -1), std::invalid_argument);
    EXPECT_THROW(encodeRgbaPng(pixel.data(), 1 << 30, 1), std::invalid_argument);
}

} // namespace
} // namespace dovra::picture
