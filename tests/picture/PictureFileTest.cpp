// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureFile.h"

#include "PictureTestSupport.h"
#include "picture/PictureScaling.h"
#include "resources/DefaultPictureData.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>
#include <sys/stat.h>

namespace dovra::picture {
namespace {

using namespace testing;

QRgb pattern(int x, int y) {
    return qRgb(x * 40 % 256, y * 60 % 256, 200);
}

// Returns an empty array when the writer fails. Callers that need a file check for that.
QByteArray encoded(const QImage& picture, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    return writer.write(picture) ? buffer.data() : QByteArray();
}

QByteArray bmpFile(const QImage& picture) {
    return encoded(picture, "bmp");
}

QImage patternPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, pattern(x, y));
        }
    }
    return picture;
}

void putLittleEndian(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A 32-bit BMP with a version-4 header, whose masks include an alpha channel.
QByteArray bmpWithAlpha(int width, int height, QRgb (*argb)(int, int)) {
    // A 14-byte file header plus the 108-byte version-4 header. Pixels start at 122, with no
    // table.
    QByteArray bytes("BM");
    const auto pixelBytes = static_cast<std::uint32_t>(width * height * 4);
    putLittleEndian(bytes, 14 + 108 + pixelBytes, 4);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, 14 + 108, 4);
    putLittleEndian(bytes, 108, 4);
    putLittleEndian(bytes, static_cast<std::uint32_t>(width), 4);
    putLittleEndian(bytes, static_cast<std::uint32_t>(height), 4);
    putLittleEndian(bytes, 1, 2);
    putLittleEndian(bytes, 32, 2);
    putLittleEndian(bytes, 3, 4); // bit fields
    putLittleEndian(bytes, pixelBytes, 4);
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, 2835, 4);
    putLittleEndian(bytes, 0, 4);
    putLittleEndian(bytes, 0, 4);
    // The masks in order: red, green, blue, then alpha in the top byte.
    putLittleEndian(bytes, 0x00FF0000, 4);
    putLittleEndian(bytes, 0x0000FF00, 4);
    putLittleEndian(bytes, 0x000000FF, 4);
    putLittleEndian(bytes, 0xFF000000, 4);
    bytes.append("BGRs");
    bytes.append(QByteArray(48, '\0')); // colour space end points, gamma
    // Rows are written bottom up, each pixel as ARGB low byte first, so alpha is the last byte of
    // each pixel.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            putLittleEndian(bytes, argb(x, y), 4);
        }
    }
    return bytes;
}

class PictureFile : public ::testing::Test {
protected:
    // Every test writes into this directory, so the test stops if it could not be created.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    // A failed write is reported, but the path is still returned, and the load that follows then
    // fails on its own.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        EXPECT_TRUE(writeFile(path, bytes));
        return path;
    }

    QTemporaryDir dir_;
};

// Only the bytes decide. A BMP called .png, a PNG called .bmp or .txt, and a name without an
// extension all load. Text, empty files, a lone "B" or "BM", "BM" with junk, and a bare or cut PNG
// signature are refused.
TEST_F(PictureFile, TheContentDecidesNotTheName) {
    const QByteArray png = pngFile(6, 4, pattern);
    const QByteArray bmp = bmpFile(patternPicture(6, 4));
    ASSERT_FALSE(bmp.isEmpty());
    const struct {
        const char* name;
        QByteArray content;
        bool loads;
    } cases[] = {
        {"bmp.png", bmp, true},
        {"png.bmp", png, true},
        {"png.txt", png, true},
        {"bmp", bmp, true},
        {"text.png", "Kronkorken, Satz 3\r\n", false},
        {"text.bmp", "Kronkorken, Satz 3\r\n", false},
        {"empty.png", "", false},
        {"b.bmp", "B", false},
        {"bm-only.bmp", "BM", false},
        {"bm-junk.png", "BM" + QByteArray(100, 'x'), false},
        {"signature-only.png", kPngSignature, false},
        {"seven-bytes.png", kPngSignature.left(7), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage picture = loadScaledPicture(write(QString::fromLatin1(c.name), c.content));
        if (!c.loads) {
            EXPECT_TRUE(picture.isNull());
            continue;
        }
        EXPECT_EQ(picture, scaleToPictureSize(patternPicture(6, 4)));
    }
}

// A picture for a board is decoded once into its box with its own aspect, by the same area
// average as the preview, from either kind of file; one that fits the box keeps every pixel.
TEST_F(PictureFile, WithinABoxThePictureKeepsItsAspect) {
    // The box is 300 × 225. 400 × 100 is limited by its width (300 / 400 = 0.75), giving 300 × 75.
    // 90 × 450 is limited by its height (225 / 450 = 0.5), giving 45 × 225. 50 × 40 already fits
    // and is not enlarged.
    const QSize box(300, 225);
    const struct {
        const char* name;
        QSize size;
        QSize shown;
    } cases[] = {
        {"wide.png", {400, 100}, {300, 75}},
        {"wide.bmp", {400, 100}, {300, 75}},
        {"tall.png", {90, 450}, {45, 225}},
        {"small.bmp", {50, 40}, {50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = patternPicture(c.size.width(), c.size.height());
        const QString name = QString::fromLatin1(c.name);
        const QByteArray file = name.endsWith(QLatin1String(".png"))
                                    ? pngFile(c.size.width(), c.size.height(), pattern)
                                    : bmpFile(source);
        const QImage picture = loadPictureWithin(write(name, file), box);
        ASSERT_EQ(picture.size(), c.shown);
        // The expected picture comes from ScaledPictureSums at exactly the shown size, fed every
        // source row, so the load must use the same area average.
        ScaledPictureSums expected(source.width(), source.height(), ScaledSize::exactly(c.shown));
        for (int y = 0; y < source.height(); ++y) {
            expected.addRow(y, reinterpret_cast<const QRgb*>(source.constScanLine(y)));
        }
        EXPECT_EQ(picture, expected.picture());
        if (c.shown == c.size) {
            EXPECT_EQ(picture, source);
        }
    }
    // Both a missing file and one that holds no picture give a null picture.
    EXPECT_TRUE(loadPictureWithin(dir_.filePath(QStringLiteral("missing.png")), box).isNull());
    EXPECT_TRUE(loadPictureWithin(write(QStringLiteral("text.png"), "Kronkorken"), box).isNull());
}

TEST_F(PictureFile, IconFilesAreRefused) {
    // An icon directory with one entry whose image is a PNG: readable for an icon reader,
    // but it begins neither with "BM" nor with the PNG signature.
    const QByteArray png = pngFile(16, 16, pattern);
    // An icon directory: reserved 0, type 1, one entry. The entry is 16 × 16 with 0 colours and 0
    // reserved, then planes, bits, data size, and offset 22 = 6 + 16.
    QByteArray icon("\0\0\1\0\1\0", 6);
    icon.append("\x10\x10\0\0", 4);
    putLittleEndian(icon, 1, 2);
    putLittleEndian(icon, 32, 2);
    putLittleEndian(icon, static_cast<std::uint32_t>(png.size()), 4);
    putLittleEndian(icon, 22, 4);
    icon.append(png);
    EXPECT_TRUE(loadScaledPicture(write(QStringLiteral("icon.ico"), icon)).isNull());
    // Refused under an icon name and under a PNG name alike.
    EXPECT_TRUE(loadScaledPicture(write(QStringLiteral("icon.png"), icon)).isNull());
}

TEST_F(PictureFile, WhatIsNoReadablePictureFileFails) {
    const QString fifo = dir_.filePath(QStringLiteral("pipe.png"));
    // The named pipe must exist before it can be loaded. The test cannot continue without it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(loadScaledPicture(QString()).isNull());
    EXPECT_TRUE(loadScaledPicture(dir_.filePath(QStringLiteral("missing.png"))).isNull());
    // An empty path, a missing file and a directory all give null.
    EXPECT_TRUE(loadScaledPicture(dir_.path()).isNull());
    // Nobody writes into the pipe: opening it to read would wait forever.
    EXPECT_TRUE(loadScaledPicture(fifo).isNull());
}

TEST_F(PictureFile, RelativePathsStartAtTheWorkingDirectory) {
    write(QStringLiteral("relative.png"), pngFile(3, 2, pattern));
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    const QImage picture = loadScaledPicture(QStringLiteral("relative.png"));
    // The working directory is restored before the check, so a failure does not leave it changed
    // for later tests.
    QDir::setCurrent(before);
    EXPECT_EQ(picture, scaleToPictureSize(patternPicture(3, 2)));
}

TEST_F(PictureFile, BmpPicturesShowTheirStoredColours) {
    // Indexed colours and an alpha channel both end as opaque RGB32 of the stored colours.
    QImage indexed(5, 3, QImage::Format_Indexed8);
    // Two colours in a checkerboard, stored as an indexed BMP, which must come back as those
    // colours in RGB32.
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(250, 128, 0)});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            indexed.setPixel(x, y, (x + y) % 2);
        }
    }
    const QImage fromIndexed =
        loadScaledPicture(write(QStringLiteral("indexed.bmp"), bmpFile(indexed)));
    EXPECT_EQ(fromIndexed, scaleToPictureSize(indexed.convertToFormat(QImage::Format_RGB32)));

    // The left column has alpha 0 and the right alpha 255. Both must show their stored colour, so
    // alpha neither hides nor darkens a pixel.
    const auto argb = [](int x, int) -> QRgb {
        return x == 0 ? qRgba(200, 100, 50, 0) : qRgba(10, 220, 30, 255);
    };
    const QImage fromAlpha =
        loadScaledPicture(write(QStringLiteral("alpha.bmp"), bmpWithAlpha(2, 2, argb)));
    ASSERT_EQ(fromAlpha.format(), QImage::Format_RGB32);
    // Raw, since pixel() would hide an alpha byte that RGB32 must not have; each corner of the
    // enlarged picture lies inside one source pixel.
    const auto* row = reinterpret_cast<const QRgb*>(fromAlpha.constScanLine(kPictureSize - 1));
    EXPECT_EQ(row[0], qRgb(200, 100, 50));
    EXPECT_EQ(row[kPictureSize - 1], qRgb(10, 220, 30));
}

// 10000² = 1e8 and 20000² = 4e8 load, but 40000² = 1.6e9 is refused. Each file holds at most 4 × 4
// black pixels, so a loaded picture must be black throughout.
TEST_F(PictureFile, ClaimsBeyondTheLimitsAreRefusedAndLargeClaimsCostOnlyTheirData) {
    const struct {
        std::uint32_t width;
        std::uint32_t height;
        bool loads;
    } claims[] = {
        {10'000, 10'000, true},
        {20'000, 20'000, true},
        {40'000, 40'000, false}, // over kMaxPicturePixels
        {1'000'001, 1, false},   // a side over the limit
    };
    for (const auto& claim : claims) {
        SCOPED_TRACE(std::to_string(claim.width) + " x " + std::to_string(claim.height));
        // A 4 x 4 picture whose header claims more: the pixels it holds are black too.
        QImage black(4, 4, QImage::Format_RGB32);
        black.fill(Qt::black);
        QByteArray bmp = bmpFile(black);
        // Offsets 18 and 22 are the width and height of the BMP info header. They take the claim's
        // four bytes as the value holds them in memory.
        bmp.replace(18, 4, QByteArray(reinterpret_cast<const char*>(&claim.width), 4));
        bmp.replace(22, 4, QByteArray(reinterpret_cast<const char*>(&claim.height), 4));
        // A PNG with only IHDR, 8-bit truecolour, and IEND, so it has no image data for its
        // claimed size.
        QByteArray png =
            kPngSignature + ihdrChunk(claim.width, claim.height, 8, 2) + pngChunk("IEND", {});
        for (const QByteArray& file : {bmp, png}) {
            // Both files are written to the same path in turn, so each load reads the newest
            // bytes.
            const QImage picture = loadScaledPicture(write(QStringLiteral("claim"), file));
            EXPECT_EQ(!picture.isNull(), claim.loads);
            if (claim.loads) {
                EXPECT_TRUE(allBlack(picture));
            }
        }
    }
}

// ---- Hostile input: damaged copies of real pictures must neither crash nor run away ----

TEST_F(PictureFile, DamagedCopiesOfRealPicturesNeverCrash) {
    QImage indexed(40, 30, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30), qRgb(250, 128, 0), qRgb(0, 200, 90)});
    for (int y = 0; y < indexed.height(); ++y) {
        for (int x = 0; x < indexed.width(); ++x) {
            indexed.setPixel(x, y, (x / 3 + y) % 3);
        }
    }
    // The originals cover plain, alpha and interlaced PNG, indexed and grey PNG, 24-bit and
    // indexed BMP, and the built-in default picture.
    std::vector<QByteArray> originals = {
        pngFile(64, 48, pattern),
        pngFile(
            30, 20, [](int x, int y) { return qRgba(x * 8, y * 12, 50, (x * y) % 256); }, true),
        kPngSignature + ihdrChunk(37, 29, 8, 2, 1) +
            pngChunk("IDAT", interlacedImageData(37, 29, pattern, 6)) + pngChunk("IEND", {}),
        encoded(indexed, "png"),
        encoded(indexed.convertToFormat(QImage::Format_Grayscale8), "png"),
        encoded(patternPicture(33, 17), "bmp"),
        encoded(indexed, "bmp"),
        QByteArray(reinterpret_cast<const char*>(resources::defaultPictureBmp().data()),
                   static_cast<qsizetype>(resources::defaultPictureBmp().size())),
    };
    // The PNG suite files are added only where the suite is present, so the rounds differ between
    // the two setups.
    if (haveSuite()) {
        for (const char* name : {"basn0g01", "basi0g04", "basn2c16", "basi3p08", "basn4a08",
                                 "basi6a16", "tbbn3p08", "s09i3p02", "z09n2c08", "ccwn3p08"}) {
            originals.push_back(readFile(suitePng(QString::fromLatin1(name))));
        }
    }
    // A fixed seed makes each run damage the same bytes, so a failing round can be repeated.
    std::mt19937 random(20240611);
    const QString path = dir_.filePath(QStringLiteral("damaged"));
    int loaded = 0;
    int refused = 0;
    for (int round = 0; round < 400; ++round) {
        // Rounds cycle through the originals, so each one meets each kind of damage more than
        // once.
        const QByteArray& original = originals[static_cast<std::size_t>(round) % originals.size()];
        QByteArray damaged = original;
        const auto anywhere = [&] {
            return static_cast<qsizetype>(random() % static_cast<std::uint32_t>(damaged.size()));
        };
        switch (round % 4) {
        case 0: // cut short anywhere
            damaged.truncate(anywhere());
            break;
        case 1: // a few random bytes changed, checksums left wrong
        case 2: // the same with checksums made right again, so libpng looks at the bytes
            for (int i = 0, n = 1 + static_cast<int>(random() % 8); i < n; ++i) {
                damaged[anywhere()] = static_cast<char>(random());
            }
            if (round % 4 == 2 && damaged.startsWith(kPngSignature)) {
                fixChecksums(damaged);
            }
            break;
        default: // a run of bytes overwritten, then cut
            // A run of 16 equal bytes starts anywhere and may reach past the old end. Then up to
            // 63 bytes are cut from the end.
            damaged.replace(anywhere(), 16, QByteArray(16, static_cast<char>(random())));
            damaged.truncate(damaged.size() - static_cast<qsizetype>(random() % 64));
            break;
        }
        ASSERT_TRUE(writeFile(path, damaged));
        const QImage picture = loadScaledPicture(path);
        if (picture.isNull()) {
            ++refused;
            continue;
        }
        ++loaded;
        // A picture that loads must still be RGB32 and exactly kPictureSize square, however
        // damaged its file.
        EXPECT_EQ(picture.format(), QImage::Format_RGB32) << "round " << round;
        EXPECT_EQ(picture.size(), QSize(kPictureSize, kPictureSize)) << "round " << round;
    }
    // Both kinds of outcome happen, or the damage was too mild or too harsh to show anything.
    EXPECT_GT(loaded, 40);
    // Both counts must be well above zero across the 400 rounds.
    EXPECT_GT(refused, 40);
}

} // namespace
} // namespace dovra::picture
