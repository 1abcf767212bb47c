// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/BmpDecoder.h"

#include "PictureTestSupport.h"
#include "picture/PictureFile.h"
#include "picture/PictureScaling.h"

#include <QBuffer>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dovra::picture {
namespace {

using namespace testing;

// Wraps the bytes in a read-only QBuffer so that decodeScaledBmp reads them as a device. By
// default the limit is the program's own pixel limit.
QImage decodeScaled(const QByteArray& bytes, std::int64_t maxPixels = kMaxPicturePixels) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decodeScaledBmp(buffer, maxPixels);
}

// Appends the low `size` bytes of value, lowest first, and drops higher bytes. For example, put(b,
// 0x0102, 2) appends 0x02 then 0x01.
void put(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A BMP made byte by byte: `tables` holds whatever lies between the info header and the pixel
// data (masks after a 40-byte header, the colour table).
struct Bmp {
    // 12 selects the old core header, with 2-byte width and height and nothing after the bit
    // count. Any other value writes the 40-byte fields and the masks, then pads with zeros up to
    // infoBytes.
    int infoBytes = 40;
    int width = 0;
    // A negative height marks rows stored top down, as in the "24 bits top down" case.
    int height = 0;
    int bits = 24;
    // The cases use 0 for plain rows, 1 and 2 for 8- and 4-bit run-length data, 3 for masks, and 4
    // for a JPEG claim.
    std::uint32_t compression = 0;
    // Written as the colours-used count of the 40-byte layout. The core header has no such field.
    std::uint32_t used = 0;
    std::vector<std::uint32_t> masks; // in the header, for headers over 40 bytes
    QByteArray tables;
    QByteArray pixels;

    QByteArray file() const {
        QByteArray info;
        if (infoBytes == 12) {
            put(info, static_cast<std::uint32_t>(width), 2);
            put(info, static_cast<std::uint32_t>(height), 2);
            put(info, 1, 2);
            put(info, static_cast<std::uint32_t>(bits), 2);
        } else {
            put(info, static_cast<std::uint32_t>(width), 4);
            put(info, static_cast<std::uint32_t>(height), 4);
            put(info, 1, 2);
            put(info, static_cast<std::uint32_t>(bits), 2);
            put(info, compression, 4);
            // The image-size field always takes the real length of pixels.
            put(info, static_cast<std::uint32_t>(pixels.size()), 4);
            put(info, 2835, 4);
            put(info, 2835, 4);
            put(info, used, 4);
            put(info, 0, 4);
            for (const std::uint32_t mask : masks) {
                put(info, mask, 4);
            }
            // The 4-byte size field is written separately, so the body is infoBytes - 4. For 124
            // with four masks: 36 field bytes + 16 mask bytes = 52, padded by 68 zeros.
            info.append(QByteArray(infoBytes - 4 - info.size(), '\0'));
        }
        QByteArray bytes("BM");
        // The offset is the 14-byte file header, the 4-byte size field, the rest of the header,
        // and tables. With a plain 40-byte header: 14 + 4 + 36 = 54.
        const auto offset = static_cast<std::uint32_t>(14 + 4 + info.size() + tables.size());
        put(bytes, offset + static_cast<std::uint32_t>(pixels.size()), 4);
        put(bytes, 0, 4);
        put(bytes, offset, 4);
        // The header-size field is infoBytes even when the body is padded. That is how "header
        // size 64" gets a self-consistent file with a size the decoder refuses.
        put(bytes, static_cast<std::uint32_t>(infoBytes), 4);
        return bytes + info + tables + pixels;
    }
};

// Each channel varies with x and y, so a transposed or shifted pixel changes the comparison. For
// example, (1, 2) gives r 59, g 147, b 46.
QRgb colourAt(int x, int y) {
    return qRgb((x * 37 + y * 11) % 256, (x * 5 + y * 71) % 256, (x * y * 3 + 40) % 256);
}

// Four entries, so 2-, 4- and 8-bit indices all fit. 1-bit data can reach only the first two.
const QRgb kPalette[] = {qRgb(250, 240, 230), qRgb(10, 20, 30), qRgb(200, 0, 100),
                         qRgb(0, 180, 90)};

// Writing 0xRRGGBB low byte first puts blue, green, red in file order. A fourth byte, as for the
// 40-byte header, is a zero. c & 0xFFFFFF drops Qt's alpha byte.
QByteArray paletteTable(int entryBytes) {
    QByteArray table;
    for (const QRgb c : kPalette) {
        put(table, c & 0xFFFFFF, entryBytes);
    }
    return table;
}

// Cycles through the four palette entries. For example, (3, 1) gives (3 + 2) % 4 = 1.
int indexAt(int x, int y) {
    return (x + 2 * y) % 4;
}

// A black base, so that what a file leaves unset shows black in the expected picture.
QImage blackPicture(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::black);
    return picture;
}

// Rows stored bottom up, each padded to four bytes; `bytes` gives the bytes of one pixel or,
// for fewer than 8 bits, the bits are packed from the high end.
QByteArray rows(int width, int height, int bits, bool topDown,
                const std::function<std::uint32_t(int, int)>& value) {
    QByteArray data;
    for (int i = 0; i < height; ++i) {
        // Bottom-up files store the picture's last row first, so file row i is picture row height
        // - 1 - i.
        const int y = topDown ? i : height - 1 - i;
        QByteArray row;
        if (bits < 8) {
            // Packed rows round up to whole bytes. 13 pixels at 4 bits take (52 + 7) / 8 = 7
            // bytes.
            row.fill('\0', (width * bits + 7) / 8);
            for (int x = 0; x < width; ++x) {
                const int bit = x * bits;
                // The first pixel goes into the high bits. At 4 bits, x = 0 shifts by 4 and x = 1
                // by 0, so 0x12 holds 1 then 2.
                row[bit / 8] = static_cast<char>(static_cast<unsigned char>(row[bit / 8]) |
                                                 (value(x, y) << (8 - bits - bit % 8)));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                // Whole-byte pixels go low byte first. A 0xRRGGBB value therefore lands as blue,
                // green, red.
                put(row, value(x, y), bits / 8);
            }
        }
        // Pads to a multiple of four. 39 bytes need (4 - 3) % 4 = 1. The outer % 4 turns an
        // aligned row's 4 into 0.
        row.append(QByteArray((4 - row.size() % 4) % 4, '\0'));
        data.append(row);
    }
    return data;
}

struct Case {
    std::string name;
    QByteArray file;
    QImage expected;
};

std::vector<Case> validCases() {
    // With 13 columns, rows at 24, 16, 8, 4 and 1 bits all end in padding: 39, 26, 13, 7 and 2
    // bytes. Only 32-bit rows (52 bytes) are aligned.
    constexpr int w = 13;
    constexpr int h = 7;
    QImage colours = blackPicture(w, h);
    QImage indexed = blackPicture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            colours.setPixel(x, y, colourAt(x, y));
            indexed.setPixel(x, y, kPalette[indexAt(x, y)]);
        }
    }
    // Drops alpha so that put writes three BGR bytes or a zero fourth byte.
    const auto bgr = [](int x, int y) { return colourAt(x, y) & 0xFFFFFF; };
    const auto index = [](int x, int y) { return static_cast<std::uint32_t>(indexAt(x, y)); };
    // 5 bits per channel widen to 8 by scaling, so 31 becomes 255.
    const auto five = [](int v) { return (v >> 3) * 255 / 31 + ((v >> 3) * 255 % 31 >= 16); };
    // The same for six bits: the top six bits are scaled by 255 / 63 and rounded up from a
    // remainder of 32.
    const auto six = [](int v) { return (v >> 2) * 255 / 63 + ((v >> 2) * 255 % 63 >= 32); };
    QImage colours555 = blackPicture(w, h);
    QImage colours565 = blackPicture(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = colourAt(x, y);
            colours555.setPixel(x, y, qRgb(five(qRed(c)), five(qGreen(c)), five(qBlue(c))));
            // 5-6-5 keeps one more green bit, so its expected green uses six.
            colours565.setPixel(x, y, qRgb(five(qRed(c)), six(qGreen(c)), five(qBlue(c))));
        }
    }
    const auto to555 = [](int x, int y) {
        const QRgb c = colourAt(x, y);
        // Red in bits 10 to 14, green in 5 to 9, blue in 0 to 4, with the top bit clear. This is
        // the layout of 16-bit data without masks.
        return static_cast<std::uint32_t>((qRed(c) >> 3) << 10 | (qGreen(c) >> 3) << 5 |
                                          qBlue(c) >> 3);
    };
    const auto to565 = [](int x, int y) {
        const QRgb c = colourAt(x, y);
        return static_cast<std::uint32_t>((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 |
                                          qBlue(c) >> 3);
    };
    // 32 bits with the channels in an unusual order and alpha 0.
    const auto rgba = [](int x, int y) {
        const QRgb c = colourAt(x, y);
        // Red in the top byte and blue in the second lowest. Only the masks in the header tell the
        // decoder this.
        return static_cast<std::uint32_t>(qRed(c) << 24 | qGreen(c) << 16 | qBlue(c) << 8);
    };

    std::vector<Case> cases;
    cases.push_back(
        {"24 bits", Bmp{40, w, h, 24, 0, 0, {}, {}, rows(w, h, 24, false, bgr)}.file(), colours});
    cases.push_back({"24 bits top down",
                     Bmp{40, w, -h, 24, 0, 0, {}, {}, rows(w, h, 24, true, bgr)}.file(), colours});
    cases.push_back(
        {"32 bits", Bmp{40, w, h, 32, 0, 0, {}, {}, rows(w, h, 32, false, bgr)}.file(), colours});
    cases.push_back({"32 bits, masks in a version-5 header",
                     Bmp{124,
                         w,
                         h,
                         32,
                         3,
                         0,
                         {0xFF000000, 0xFF0000, 0xFF00, 0xFF},
                         {},
                         rows(w, h, 32, false, rgba)}
                         .file(),
                     colours});
    cases.push_back({"16 bits 5-5-5",
                     Bmp{40, w, h, 16, 0, 0, {}, {}, rows(w, h, 16, false, to555)}.file(),
                     colours555});
    QByteArray masks565;
    put(masks565, 0xF800, 4);
    put(masks565, 0x07E0, 4);
    put(masks565, 0x001F, 4);
    // With a 40-byte header, the three masks follow it as `tables`. The pixel offset counts their
    // 12 bytes.
    cases.push_back({"16 bits 5-6-5, masks after the header",
                     Bmp{40, w, h, 16, 3, 0, {}, masks565, rows(w, h, 16, false, to565)}.file(),
                     colours565});
    for (const int bits : {1, 4, 8}) {
        QImage expected = indexed;
        // One bit holds only indices 0 and 1, so the 1-bit case uses index % 2 and expects only
        // the first two palette colours.
        if (bits == 1) {
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    expected.setPixel(x, y, kPalette[indexAt(x, y) % 2]);
                }
            }
        }
        const auto value = [bits, index](int x, int y) {
            return bits == 1 ? index(x, y) % 2 : index(x, y);
        };
        cases.push_back({std::to_string(bits) + " bits through the colour table",
                         Bmp{40,
                             w,
                             h,
                             bits,
                             0,
                             bits == 1 ? 2u : 4u,
                             {},
                             paletteTable(4),
                             rows(w, h, bits, false, value)}
                             .file(),
                         expected});
    }
    // The core header has no colours-used field. The table is therefore given its full 256
    // three-byte entries, and the pixel offset lies past all of them.
    cases.push_back({"8 bits, 12-byte header, 3-byte table",
                     Bmp{12,
                         w,
                         h,
                         8,
                         0,
                         0,
                         {},
                         paletteTable(3) + QByteArray(252 * 3, '\0'),
                         rows(w, h, 8, false, index)}
                         .file(),
                     indexed});
    // Qt's own writer, on the formats it writes.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_Indexed8, QImage::Format_Mono}) {
        // Indexed8 and Mono sources are converted with threshold dithering. The result, not
        // `colours`, is what the file must show.
        const QImage source = format == QImage::Format_RGB32
                                  ? colours
                                  : colours.convertToFormat(format, Qt::ThresholdDither);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QImageWriter(&buffer, "bmp").write(source);
        // The format's enum value in the name keeps the three traces apart.
        cases.push_back({"written by Qt, format " + std::to_string(format), buffer.data(),
                         source.convertToFormat(QImage::Format_RGB32)});
    }
    return cases;
}

TEST(BmpDecoder, ShowsEveryKindOfBmpAsItsPixels) {
    for (const Case& c : validCases()) {
        SCOPED_TRACE(c.name);
        // Compared after scaleToPictureSize, so decodeScaledBmp must scale exactly as that
        // function does.
        const QImage shown = decodeScaled(c.file);
        ASSERT_FALSE(shown.isNull());
        EXPECT_TRUE(shown == scaleToPictureSize(c.expected));
    }
}

// The scaled tests above would hide a pixel off by one place; at the picture's own size every
// pixel must be the file's.
TEST(BmpDecoder, AtItsOwnSizeGivesExactlyThePixels) {
    for (const Case& c : validCases()) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.setData(c.file);
        buffer.open(QIODevice::ReadOnly);
        // decodeBmp returns the picture unscaled and always as RGB32, so QImage equality compares
        // every pixel.
        const QImage shown = decodeBmp(buffer, kMaxPicturePixels);
        ASSERT_EQ(shown.format(), QImage::Format_RGB32);
        EXPECT_TRUE(shown == c.expected);
        // The first decode read the buffer. Without seeking back, the second would read nothing,
        // and a null result would prove nothing about the limit.
        buffer.seek(0);
        // A limit one pixel below the picture's area is refused, so the check counts every pixel
        // of the picture.
        EXPECT_TRUE(decodeBmp(buffer, c.expected.width() * c.expected.height() - 1).isNull())
            << "more pixels than allowed";
    }
}

// Run-length codes: runs, literal runs with their padding, end of line, a move, and the end
// of the picture before its last row. What the codes skip is black.
TEST(BmpDecoder, RunLengthCodesAndWhatTheySkip) {
    constexpr int w = 9;
    constexpr int h = 5;
    QImage expected8 = blackPicture(w, h);
    QImage expected4 = blackPicture(w, h);
    // Rows counted from the bottom of the picture.
    const auto at = [&](QImage& picture, int x, int fileRow, int index) {
        picture.setPixel(x, h - 1 - fileRow, kPalette[index]);
    };
    QByteArray rle8;
    rle8.append("\x04\x01", 2);                 // four pixels of colour 1
    // A literal run must keep the data on an even byte count. Three index bytes get one padding
    // byte.
    rle8.append("\x00\x03\x02\x03\x02\x00", 6); // literal 2 3 2, padded
    rle8.append("\x00\x00", 2);                 // end of line
    rle8.append("\x00\x02\x03\x01", 4);         // three right, one up
    rle8.append("\x02\x02", 2);
    rle8.append("\x00\x01", 2); // end of picture: the top rows stay black
    for (int x = 0; x < 4; ++x) {
        at(expected8, x, 0, 1);
    }
    at(expected8, 4, 0, 2);
    at(expected8, 5, 0, 3);
    at(expected8, 6, 0, 2);
    // After the end of line, drawing is at x 0 on row 1. The move of 3 right and 1 up brings it to
    // x 3 on row 2, so all of row 1 stays black.
    at(expected8, 3, 2, 2);
    at(expected8, 4, 2, 2);

    QByteArray rle4;
    // A 4-bit run alternates the two nibbles of its second byte, high one first.
    rle4.append("\x05\x12", 2);         // 1 2 1 2 1
    rle4.append("\x00\x03\x30\x20", 4); // literal 3 0 2, its two bytes already even
    rle4.append("\x00\x00", 2);
    // Twelve pixels alternating 2 and 3 on row 1. Only the first 9 fit in the row, and the rest
    // are dropped rather than wrapped.
    rle4.append("\x0C\x23", 2);             // a run longer than the row is cut at its end
    // Two ends of line: row 1 to row 2, then row 2 to row 3, leaving row 2 black.
    rle4.append("\x00\x00\x00\x00", 4);     // an empty row
    rle4.append("\x00\x05\x12\x30\x10", 5); // literal 1 2 3 0 1, padded
    // The padding byte of the literal. The data then ends with no end-of-picture code, so the rest
    // of row 3 and all of row 4 stay black.
    rle4.append("\x00", 1);
    for (int x = 0; x < 5; ++x) {
        at(expected4, x, 0, x % 2 == 0 ? 1 : 2);
    }
    at(expected4, 5, 0, 3);
    at(expected4, 6, 0, 0);
    at(expected4, 7, 0, 2);
    for (int x = 0; x < w; ++x) {
        at(expected4, x, 1, x % 2 == 0 ? 2 : 3);
    }
    const int literal[] = {1, 2, 3, 0, 1};
    for (int x = 0; x < 5; ++x) {
        at(expected4, x, 3, literal[x]);
    }
    // Wider than the shown picture, so that a run covers parts of several target columns.
    constexpr int wide = 1000;
    QImage expectedWide = blackPicture(wide, 3);
    QByteArray rleWide;
    rleWide.append("\x00\x02\xFF\x00", 4); // 255 right
    // 255 + 246 = 501.
    rleWide.append("\x00\x02\xF6\x00", 4); // 246 right: x = 501
    rleWide.append("\xFF\x02", 2);         // 255 pixels of colour 2
    rleWide.append("\x00\x00\x03\x03", 4); // next row: 3 pixels of colour 3
    // File row 0 is picture row 2 of 3. The run covers x 501 to 501 + 255 - 1 = 755.
    for (int x = 501; x < 756; ++x) {
        expectedWide.setPixel(x, 2, kPalette[2]);
    }
    for (int x = 0; x < 3; ++x) {
        expectedWide.setPixel(x, 1, kPalette[3]);
    }
    // Compression 1 is the 8-bit run-length code and 2 the 4-bit one. Each uses the four-entry
    // table.
    const Case cases[] = {
        {"8 bits", Bmp{40, w, h, 8, 1, 4, {}, paletteTable(4), rle8}.file(), expected8},
        {"8 bits, wide", Bmp{40, wide, 3, 8, 1, 4, {}, paletteTable(4), rleWide}.file(),
         expectedWide},
        {"4 bits", Bmp{40, w, h, 4, 2, 4, {}, paletteTable(4), rle4}.file(), expected4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodeScaled(c.file) == scaleToPictureSize(c.expected));
    }
}

TEST(BmpDecoder, UnreadableHeadersAndClaimsAreRefused) {
    // Each case spoils one field of an otherwise valid 3 × 2 file. The check after the loop
    // decodes the unspoiled file, so each null comes from the spoiled field.
    const QByteArray pixels = rows(3, 2, 24, false, [](int, int) { return 0x102030u; });
    const struct {
        const char* name;
        QByteArray file;
    } cases[] = {
        {"header size 64", Bmp{64, 3, 2, 24, 0, 0, {}, {}, pixels}.file()},
        {"width 0", Bmp{40, 0, 2, 24, 0, 0, {}, {}, pixels}.file()},
        {"height 0", Bmp{40, 3, 0, 24, 0, 0, {}, {}, pixels}.file()},
        {"negative width", Bmp{40, -3, 2, 24, 0, 0, {}, {}, pixels}.file()},
        {"2 bits", Bmp{40, 3, 2, 2, 0, 0, {}, {}, pixels}.file()},
        {"run-length 8 on 24 bits", Bmp{40, 3, 2, 24, 1, 0, {}, {}, pixels}.file()},
        {"run-length top down", Bmp{40, 3, -2, 8, 1, 0, {}, {}, pixels}.file()},
        {"compression 4 (JPEG)", Bmp{40, 3, 2, 24, 4, 0, {}, {}, pixels}.file()},
        {"masks on 24 bits", Bmp{40, 3, 2, 24, 3, 0, {}, {}, pixels}.file()},
        {"cut inside the header", Bmp{40, 3, 2, 24, 0, 0, {}, {}, pixels}.file().left(40)},
        {"side over the limit", Bmp{40, 1'000'001, 1, 24, 0, 0, {}, {}, pixels}.file()},
        {"pixels over the budget", Bmp{40, 40'000, 40'000, 24, 0, 0, {}, {}, pixels}.file()},
    };
    // Refusal means a null QImage.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(decodeScaled(c.file).isNull());
    }
    EXPECT_FALSE(decodeScaled(Bmp{40, 3, 2, 24, 0, 0, {}, {}, pixels}.file()).isNull());
}

// Pixel data cut short, or beginning past the end of the file: the pixels the file holds show,
// the rest is black, never memory the file did not write.
TEST(BmpDecoder, ShortPixelDataShowsBlackWhereTheFileEnds) {
    constexpr int w = 10;
    constexpr int h = 8;
    const QByteArray full =
        Bmp{40, w,  h,
            24, 0,  0,
            {}, {}, rows(w, h, 24, false, [](int x, int y) {
                return colourAt(x, y) & 0xFFFFFF; })}
            .file();
    // 10 pixels × 3 bytes = 30, padded to 32.
    constexpr int stride = 32; // 30 bytes of pixels, 2 of padding
    // The pixel data comes last, so it starts this many bytes before the end of the full file.
    const qsizetype start = full.size() - stride * h;
    const struct {
        const char* name;
        qsizetype keep;   // bytes of pixel data left
        int fullRows;     // file rows, from the bottom, that are whole
        int pixelsInNext; // pixels of the next file row that are there
    } cases[] = {
        {"no pixel data", 0, 0, 0},
        {"inside the third row", 2 * stride + 3 * 5 + 1, 2, 5},
        {"after five rows", 5 * stride, 5, 0},
        {"only the padding missing", h * stride - 1, 8, 0},
    };
    // "Inside the third row" keeps two rows and 16 bytes: five whole pixels plus one byte of the
    // sixth, which must stay black.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QImage expected = blackPicture(w, h);
        // The loop runs one row past the whole rows to draw the partial one, but stops at h when
        // every row is whole.
        for (int fileRow = 0; fileRow <= c.fullRows && fileRow < h; ++fileRow) {
            const int count = fileRow < c.fullRows ? w : c.pixelsInNext;
            for (int x = 0; x < count; ++x) {
                expected.setPixel(x, h - 1 - fileRow, colourAt(x, h - 1 - fileRow));
            }
        }
        EXPECT_TRUE(decodeScaled(full.left(start + c.keep)) == scaleToPictureSize(expected));
    }
    // The header says the pixels begin far beyond the file's end.
    QByteArray pastTheEnd = full;
    // Bytes 10 to 13 hold the pixel-data offset, written low byte first. This sets it to
    // 0x10000000, far past the file's end.
    pastTheEnd.replace(10, 4, QByteArray("\0\0\0\x10", 4));
    const QImage shown = decodeScaled(pastTheEnd);
    ASSERT_FALSE(shown.isNull());
    // The header is still readable, so a black picture, not a null one, is expected.
    EXPECT_TRUE(allBlack(shown));
}

} // namespace
} // namespace dovra::picture
