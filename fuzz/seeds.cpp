// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the generated seeds of the fuzz corpus into <folder>/collection_reader, <folder>/png,
// <folder>/bmp, <folder>/scan_reader and <folder>/trade_list: small collections with every kind
// of line break and field, pictures in every format the decoders take, run-length coded BMPs
// included, scans in each format the scan reader takes, whole and cut short, and trade lists.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

// False when the file cannot be opened or fewer bytes than given were written.
bool save(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// writeScans takes an empty result as a format that cannot be written here.
QByteArray encoded(const QImage& picture, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, format).write(picture);
    return buffer.data();
}

// Every channel comes from the coordinates, alpha included, so neighbouring pixels differ and
// converting to the asked format has colours and transparency to lose: at (1, 2) red is 23, green
// 82, blue 27 and alpha 51.
QImage pattern(int width, int height, QImage::Format format) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(
                x, y, qRgba(x * 23 % 256, y * 41 % 256, (x ^ y) * 9 % 256, (x + y) * 17 % 256));
        }
    }
    return picture.convertToFormat(format);
}

// Least significant byte first, as BMP headers store numbers: 70 with size 4 appends 0x46 0x00
// 0x00 0x00.
void put(QByteArray& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes.append(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

// A run-length coded BMP with runs, literals, a move, line ends and an early end.
QByteArray runLengthBmp(int bits) {
    // The lengths are passed because the codes hold zero bytes, which would end a plain C string
    // early.
    const QByteArray codes = bits == 8 ? QByteArray("\x04\x01\x00\x03\x02\x03\x02\x00\x00\x00"
                                                    "\x00\x02\x03\x01\x02\x02\x00\x01",
                                                    18)
                                       : QByteArray("\x05\x12\x00\x03\x30\x20\x00\x00\x0C\x23"
                                                    "\x00\x00\x00\x05\x12\x30\x10\x00\x00\x01",
                                                    20);
    QByteArray bytes("BM");
    // The 14-byte file header, the 40-byte info header and four 4-byte palette entries, so the
    // codes start at byte 70.
    const std::uint32_t offset = 14 + 40 + 16;
    put(bytes, offset + static_cast<std::uint32_t>(codes.size()), 4);
    put(bytes, 0, 4);
    put(bytes, offset, 4);
    put(bytes, 40, 4);
    // Info header fields in BMP order: width 9, height 5, one plane, the bit depth, compression 1
    // for 8-bit or 2 for 4-bit runs, the size of the coded data, two resolutions of 0, then four
    // palette colours used and 0 important.
    put(bytes, 9, 4);
    put(bytes, 5, 4);
    put(bytes, 1, 2);
    put(bytes, static_cast<std::uint32_t>(bits), 2);
    put(bytes, bits == 8 ? 1 : 2, 4);
    put(bytes, static_cast<std::uint32_t>(codes.size()), 4);
    put(bytes, 0, 4);
    put(bytes, 0, 4);
    put(bytes, 4, 4);
    put(bytes, 0, 4);
    // Each colour goes out as four little-endian bytes, that is blue, green, red and a zero.
    for (const std::uint32_t colour : {0xFAF0E6u, 0x0A141Eu, 0xC80064u, 0x00B45Au}) {
        put(bytes, colour, 4);
    }
    return bytes + codes;
}

void writeCollections(const QString& folder) {
    // The lines end in CR LF, LF, a lone CR, and an LF followed by CR LF, and they carry bytes
    // from 0x80 up, empty and out-of-range numbers and an embedded NUL.
    const char* lines[] = {
        "12;3;40;Pils;05.04.2008;Belgien;;C:\\Bilder\\pils.png\r\n",
        "1;2;3;K\xF6lsch;01.01.1999;Deutschland;Delle am Rand;bild.bmp\n",
        "-5;x;2147483648;;;;;\r",
        ";;;;\n\r\n",
        "7;8;9;Name mit \x80 und \x9F;31.12.2020;\xC4gypten;;\0rest\r\n",
    };
    std::string all;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        // strlen stops at the NUL of the fifth line, so its last seven bytes, the NUL, rest and CR
        // LF, are added back.
        const std::string line(lines[i],
                               std::char_traits<char>::length(lines[i]) + (i == 4 ? 7 : 0));
        // Four bytes of block sizes lead every seed.
        const std::string seed = std::string("\x01\x07\x10\x03", 4) + line;
        save(folder + QStringLiteral("/collection%1").arg(i), QByteArray::fromStdString(seed));
        all += line;
    }
    // All five lines in one file, led by other block sizes.
    save(folder + QStringLiteral("/collection-all"),
         QByteArray::fromStdString(std::string("\x02\x05\x00\x0B", 4) + all));
}

void writePictures(const QString& png, const QString& bmp) {
    const QImage::Format formats[] = {QImage::Format_RGB32,    QImage::Format_ARGB32,
                                      QImage::Format_Indexed8, QImage::Format_Grayscale8,
                                      QImage::Format_Mono,     QImage::Format_RGB16};
    // n runs over six formats and three sizes, so the png and bmp folders each get generated0 to
    // generated17, made from the same pictures.
    int n = 0;
    for (const QImage::Format format : formats) {
        for (const QSize size : {QSize(1, 1), QSize(7, 5), QSize(33, 17)}) {
            const QImage picture = pattern(size.width(), size.height(), format);
            save(png + QStringLiteral("/generated%1.png").arg(n), encoded(picture, "png"));
            save(bmp + QStringLiteral("/generated%1.bmp").arg(n), encoded(picture, "bmp"));
            ++n;
        }
    }
    save(bmp + QStringLiteral("/rle8.bmp"), runLengthBmp(8));
    save(bmp + QStringLiteral("/rle4.bmp"), runLengthBmp(4));
}

void writeScans(const QString& folder) {
    const QImage picture = pattern(19, 11, QImage::Format_ARGB32);
    int n = 0;
    // Each of four containers is tried at four depths; n only grows for a scan that was written,
    // so the numbers have no gaps.
    for (const char* format : {"png", "jpeg", "bmp", "tiff"}) {
        for (const QImage::Format depth : {QImage::Format_RGB32, QImage::Format_ARGB32,
                                           QImage::Format_Indexed8, QImage::Format_Grayscale16}) {
            const QByteArray bytes = encoded(picture.convertToFormat(depth), format);
            if (bytes.isEmpty()) {
                continue; // a format without its Qt plugin here
            }
            save(folder + QStringLiteral("/scan%1.%2").arg(n).arg(QLatin1String(format)), bytes);
            // The cut copy keeps the first two thirds, 200 of 300 bytes, so the reader meets a
            // file that ends early.
            save(folder + QStringLiteral("/scan%1-cut.%2").arg(n).arg(QLatin1String(format)),
                 bytes.left(bytes.size() * 2 / 3));
            ++n;
        }
    }
}

// Trade lists as the program's export, a spreadsheet and a mail program write them, and one that
// is none. The first four bytes of each choose the fuzzer's block sizes.
void writeTradeLists(const QString& folder) {
    const char* lists[] = {
        "\x05\x11\x02\x30\xEF\xBB\xBFSNR;KNR;GNR;Name;Land;Funddatum;Besch\xC3\xA4"
        "digungen;Bild\r\n1;1;1;Pils;Belgien;01.02.2008;;\r\n2;1;2;\"A;\"\"B\"\"\";"
        "\xC3\x96sterreich;;;\r\n",
        "\x01\x02\x03\x04Land,Name,Jahr\nIrland,Guinness,1999\n\"Belgien\",\"Du\nvel\",\n",
        "\x10\x20\x30\x40name;land\r\nBr\xE4u;\xD6sterreich\r\n;Irland\r\n\r\n\"offen;X\n",
        "\x03\x03\x03\x03Vorname;Landkreis\n1;2\n",
    };
    int n = 0;
    for (const char* list : lists) {
        save(folder + QStringLiteral("/list%1.csv").arg(n++), QByteArray(list));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Exit code 2 for wrong use and 1 when a folder cannot be made; mkpath also makes missing
    // parents and succeeds on a folder that exists.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    // Every folder is made before any seed is written, so a failure here writes no seed at all.
    for (const char* sub : {"collection_reader", "trade_list", "png", "bmp", "scan_reader"}) {
        if (!QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub))) {
            std::fprintf(stderr, "cannot make %s/%s\n", argv[1], sub);
            return 1;
        }
    }
    writeCollections(root + QStringLiteral("/collection_reader"));
    writePictures(root + QStringLiteral("/png"), root + QStringLiteral("/bmp"));
    writeScans(root + QStringLiteral("/scan_reader"));
    writeTradeLists(root + QStringLiteral("/trade_list"));
    return 0;
}
