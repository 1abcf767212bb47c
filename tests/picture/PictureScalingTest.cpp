// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureScaling.h"

#include <QColor>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>

namespace dovra::picture {
namespace {

// The expected side of every square result below; the names and arithmetic in these tests take it
// to be 205.
constexpr int kSize = kPictureSize;

// Fills each pixel from a plain function pointer, which the capture-free lambdas below convert to;
// the caller picks the format, so ARGB32 keeps the alpha that qRgba gives.
QImage filled(int width, int height, QImage::Format format, QRgb (*colour)(int, int)) {
    QImage picture(width, height, format);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, colour(x, y));
        }
    }
    return picture;
}

// A fixed seed gives the same picture on every run because std::mt19937 is deterministic; RGB32
// makes every pixel opaque.
QImage randomPicture(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(random() % 256, random() % 256, random() % 256));
        }
    }
    return picture;
}

// The average colour of the source area under one target pixel, computed the slow, obvious
// way: every source pixel weighted by the area it shares with the target pixel.
QColor areaAverage(const QImage& source, int targetX, int targetY,
                   QSize target = QSize(kSize, kSize)) {
    // Source pixels per target pixel on each axis, taken independently, so a non-square source is
    // stretched. Example: 400 wide into 205 gives sx ≈ 1.951, and target column 102 spans source x
    // from about 199.02 to 200.98.
    const double sx = double(source.width()) / target.width();
    const double sy = double(source.height()) / target.height();
    const double left = targetX * sx;
    const double right = left + sx;
    const double top = targetY * sy;
    const double bottom = top + sy;
    double sum[3] = {0, 0, 0};
    double area = 0;
    // The loop starts at the first source row the span touches; the clamp to source.height() keeps
    // floating-point rounding at the last target row from reading past the picture.
    for (int y = int(std::floor(top)); y < std::min(source.height(), int(std::ceil(bottom))); ++y) {
        // The overlap height. Partly covered edge rows count by the fraction they share, so for
        // column 102 above, columns 199 and 200 each weigh about 0.976.
        const double h = std::min(bottom, y + 1.0) - std::max(top, double(y));
        for (int x = int(std::floor(left)); x < std::min(source.width(), int(std::ceil(right)));
             ++x) {
            const double w = std::min(right, x + 1.0) - std::max(left, double(x));
            const QRgb pixel = source.pixel(x, y);
            sum[0] += qRed(pixel) * w * h;
            sum[1] += qGreen(pixel) * w * h;
            sum[2] += qBlue(pixel) * w * h;
            // The covered area is sx * sy unless the clamp cut it short; dividing by it turns the
            // weighted sum into an average.
            area += w * h;
        }
    }
    // lround rounds halves away from zero, so 127.5 becomes 128; the tests allow a difference of 1
    // for this.
    return QColor(int(std::lround(sum[0] / area)), int(std::lround(sum[1] / area)),
                  int(std::lround(sum[2] / area)));
}

// The largest difference of a channel between the picture and the area averages of the source.
int worstDifference(const QImage& source, const QImage& scaled) {
    // Every channel of every scaled pixel is compared, and only the largest gap is kept.
    int worst = 0;
    for (int y = 0; y < scaled.height(); ++y) {
        for (int x = 0; x < scaled.width(); ++x) {
            // Passes the scaled picture's own size, so the same reference serves
            // scaleToPictureSize and any ScaledSize target.
            const QColor expected = areaAverage(source, x, y, scaled.size());
            const QRgb got = scaled.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(got) - expected.red()),
                              std::abs(qGreen(got) - expected.green()),
                              std::abs(qBlue(got) - expected.blue())});
        }
    }
    return worst;
}

TEST(PictureScaling, EveryPictureBecomes205By205Opaque) {
    // Extreme aspect ratios, a single pixel, and sizes just off the square all must come out
    // square.
    const QSize sizes[] = {{400, 100}, {100, 400}, {1, 1}, {206, 204}, {4000, 3}, {3, 3000}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        // The colours do not matter here, only the size and format of the result.
        const QImage scaled = scaleToPictureSize(randomPicture(size.width(), size.height(), 1));
        EXPECT_EQ(scaled.size(), QSize(kSize, kSize));
        // Whatever the source, the result is opaque RGB32.
        EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
    }
}

TEST(PictureScaling, EachPixelIsTheAverageOfTheAreaItCovers) {
    // Shrinking, stretching, and both at once; every size leaves pixels cut by target edges.
    const QSize sizes[] = {{333, 250}, {400, 100}, {7, 3}, {206, 1000}, {1000, 204}};
    // Pre-incremented, so each size gets its own picture from seeds 8 upward.
    unsigned seed = 7;
    for (const QSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width()) + " x " + std::to_string(size.height()));
        const QImage source = randomPicture(size.width(), size.height(), ++seed);
        const QImage scaled = scaleToPictureSize(source);
        ASSERT_EQ(scaled.size(), QSize(kSize, kSize));
        // A tolerance of 1 absorbs the reference's own rounding.
        EXPECT_LE(worstDifference(source, scaled), 1);
    }
}

TEST(ScaledSize, WithinABoxTheAspectStaysAndNothingGrows) {
    // Each case fits one side to the box and scales the other by the same factor. For 400 x 100,
    // 300 / 400 = 0.75 gives 75 high; for 100 x 400, 225 / 400 * 100 = 56.25.
    const QSize box(300, 225);
    const struct {
        QSize source;
        QSize expected;
    } cases[] = {
        {{400, 100}, {300, 75}},    // as wide as the box
        {{100, 400}, {56, 225}},    // as high as the box; 56.25 rounds down
        {{1000, 1000}, {225, 225}}, // square
        {{1200, 900}, {300, 225}},  // the box's own aspect
        {{301, 226}, {300, 225}},   // 225.25 rounds down
        {{50, 40}, {50, 40}},       // fits already: kept, not enlarged
        {{300, 10}, {300, 10}},     // fits exactly in width
        {{1'000'000, 1}, {300, 1}}, // a side never shrinks to nothing
        {{1, 1'000'000}, {1, 225}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScaledSize::within(box).of(c.source), c.expected)
            << c.source.width() << " x " << c.source.height();
    }
    // The preview fills the whole square and ignores the source's aspect.
    EXPECT_EQ(kPreviewSize.of(QSize(400, 100)), QSize(kSize, kSize)) << "the preview's way";
}

TEST(PictureScaling, ToAnySizeEachPixelIsTheAverageOfTheAreaItCovers) {
    const struct {
        QSize source;
        QSize target;
    } cases[] = {{{1155, 866}, {300, 225}},
                 {{400, 100}, {300, 75}},
                 {{7, 30}, {3, 13}},
                 {{20, 20}, {20, 20}},
                 {{3, 2}, {9, 5}}};
    unsigned seed = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target.width()) + " x " + std::to_string(c.target.height()));
        const QImage source = randomPicture(c.source.width(), c.source.height(), ++seed);
        // exactly() takes the target as given, including an enlargement (3 x 2 to 9 x 5) and an
        // unchanged size (20 x 20).
        ScaledPictureSums sums(source.width(), source.height(), ScaledSize::exactly(c.target));
        // Rows in any order, as interlaced pictures arrive.
        for (int y = source.height() - 1; y >= 0; --y) {
            // The cast relies on randomPicture's RGB32 rows holding one 4-byte QRgb per pixel.
            sums.addRow(y, reinterpret_cast<const QRgb*>(source.constScanLine(y)));
        }
        // The picture is read only after every row has been added.
        const QImage scaled = sums.picture();
        ASSERT_EQ(scaled.size(), c.target);
        EXPECT_LE(worstDifference(source, scaled), 1);
    }
}

TEST(PictureScaling, ABlackAndWhiteCheckerboardTurnsMidGrey) {
    // 410 is twice 205, so each target pixel covers a 2 x 2 block of two black and two white
    // pixels, an average of 127.5.
    const QImage board = filled(410, 410, QImage::Format_RGB32, [](int x, int y) {
        return (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
    });
    const QImage scaled = scaleToPictureSize(board);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = scaled.pixel(x, y);
            ASSERT_TRUE(qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel));
            // The tolerance accepts 127 or 128, whichever way the half is rounded.
            ASSERT_NEAR(qRed(pixel), 127.5, 0.5) << x << "," << y;
        }
    }
}

TEST(PictureScaling, AWideRedAndBluePictureKeepsItsSplit) {
    const QImage halves = filled(400, 100, QImage::Format_RGB32, [](int x, int) {
        return x < 200 ? qRgb(255, 0, 0) : qRgb(0, 0, 255);
    });
    const QImage scaled = scaleToPictureSize(halves);
    // Source column 200 lands at 200 * 205 / 400 = 102.5: target column 102 is half of each.
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = scaled.pixel(x, y);
            // Target column 101 ends at 102 * 400 / 205 ≈ 199.02, before source column 200, so it
            // is pure red.
            if (x < 102) {
                ASSERT_EQ(pixel, qRgb(255, 0, 0)) << x << "," << y;
            } else if (x > 102) {
                ASSERT_EQ(pixel, qRgb(0, 0, 255)) << x << "," << y;
            } else {
                ASSERT_NEAR(qRed(pixel), 127.5, 0.5);
                ASSERT_NEAR(qBlue(pixel), 127.5, 0.5);
                ASSERT_EQ(qGreen(pixel), 0);
            }
        }
    }
}

TEST(PictureScaling, A205By205PictureKeepsEveryPixel) {
    const QImage source = randomPicture(kSize, kSize, 3);
    // An unchanged size must give back the same pixels and the same format.
    EXPECT_EQ(scaleToPictureSize(source), source);

    QImage withAlpha = source.convertToFormat(QImage::Format_ARGB32);
    // A fully transparent pixel must still come out in its stored colour, not black.
    withAlpha.setPixel(4, 5, qRgba(200, 100, 50, 0));
    const QImage scaled = scaleToPictureSize(withAlpha);
    EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
    EXPECT_EQ(scaled.pixel(4, 5), qRgb(200, 100, 50));
    // Pixels around the changed one stay untouched.
    EXPECT_EQ(scaled.pixel(6, 7), source.pixel(6, 7));
}

TEST(PictureScaling, TransparentPixelsShowTheirStoredColours) {
    // Half the pixels fully transparent red, half opaque blue: stored colours are averaged
    // alike, where a premultiplying scaler would count the red as black.
    const QImage mixed = filled(410, 410, QImage::Format_ARGB32, [](int x, int y) {
        // The 2 x 2 blocks again give half red and half blue, so red counts fully despite alpha 0.
        return (x + y) % 2 == 0 ? qRgba(255, 0, 0, 0) : qRgba(0, 0, 255, 255);
    });
    const QImage scaled = scaleToPictureSize(mixed);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const QRgb pixel = scaled.pixel(x, y);
            ASSERT_NEAR(qRed(pixel), 127.5, 0.5) << x << "," << y;
            ASSERT_NEAR(qBlue(pixel), 127.5, 0.5) << x << "," << y;
            ASSERT_EQ(qAlpha(pixel), 255);
        }
    }
    const QImage clear =
        filled(300, 300, QImage::Format_ARGB32, [](int, int) { return qRgba(200, 100, 50, 0); });
    // A picture that is transparent throughout still shows its stored colour.
    EXPECT_EQ(scaleToPictureSize(clear).pixel(100, 100), qRgb(200, 100, 50));
}

TEST(PictureScaling, OtherFormatsAreScaledByTheirStoredColours) {
    const QImage::Format formats[] = {QImage::Format_RGBA8888, QImage::Format_RGBA64,
                                      QImage::Format_RGB888, QImage::Format_ARGB32};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(int(format));
        QImage source(300, 100, format);
        // RGB888 has no alpha channel, so it is filled opaque; the others are filled fully
        // transparent to show that alpha plays no part.
        const int alpha = source.hasAlphaChannel() ? 0 : 255;
        source.fill(QColor::fromRgba(qRgba(200, 100, 50, alpha)));
        const QImage scaled = scaleToPictureSize(source);
        EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
        // A uniform fill must survive scaling unchanged, whatever the format's depth or channel
        // order.
        EXPECT_EQ(scaled.pixel(50, 50), qRgb(200, 100, 50));
    }
}

TEST(PictureScaling, ANullPictureStaysNull) {
    // Both functions must hand a null picture back as null rather than a blank one.
    EXPECT_TRUE(scaleToPictureSize(QImage()).isNull());
    EXPECT_TRUE(withStoredColours(QImage()).isNull());
}

TEST(StoredColours, AlphaIsDroppedNotBlended) {
    const struct {
        QImage::Format format;
        QRgb pixel;
        QRgb shown;
    } cases[] = {
        {QImage::Format_RGB32, qRgb(1, 2, 3), qRgb(1, 2, 3)},
        {QImage::Format_ARGB32, qRgba(200, 100, 50, 0), qRgb(200, 100, 50)},
        {QImage::Format_RGBA8888, qRgba(200, 100, 50, 0), qRgb(200, 100, 50)},
        {QImage::Format_RGBA64, qRgba(200, 100, 50, 7), qRgb(200, 100, 50)},
        // Premultiplied pixels are unpremultiplied back to their colour.
        {QImage::Format_ARGB32_Premultiplied, qRgba(40, 20, 10, 51), qRgb(200, 100, 50)},
        {QImage::Format_Grayscale8, qRgb(77, 77, 77), qRgb(77, 77, 77)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.format));
        QImage picture(1, 1, c.format);
        if (c.format == QImage::Format_ARGB32_Premultiplied) {
            // Writes the stored word directly, so the pixel holds exactly these premultiplied
            // bytes.
            reinterpret_cast<QRgb*>(picture.bits())[0] = c.pixel;
        } else {
            picture.setPixel(0, 0, c.pixel);
        }
        const QImage shown = withStoredColours(picture);
        EXPECT_EQ(shown.format(), QImage::Format_RGB32);
        // Reads the raw word so that the alpha byte is compared too; qRgb sets it to 0xFF, as
        // RGB32 stores it.
        EXPECT_EQ(reinterpret_cast<const QRgb*>(shown.constBits())[0], c.shown);
    }
}

} // namespace
} // namespace dovra::picture
