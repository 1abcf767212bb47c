// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScanReader.h"

#include "picture/PictureTestSupport.h"
#include "ui/FileErrorTexts.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace dovra {

// Failures name the problem rather than its bytes.
void PrintTo(ScanProblem problem, std::ostream* out) {
    // Google Test finds this overload by argument-dependent lookup in ScanProblem's namespace and
    // uses it to print values in failed expectations. The array is indexed by the enumerator's
    // integer value, so its nine names must keep the order in which the enumerators are declared,
    // and a new enumerator needs a name at the same place.
    static const char* const names[] = {"None",       "NotFound",    "NotAFile",
                                        "Unreadable", "NotAPicture", "CutShort",
                                        "TooLarge",   "NoMemory",    "Damaged"};
    *out << names[static_cast<int>(problem)];
}

namespace {

namespace pt = picture::testing;

// Whether TIFF can be read depends on the image plugins Qt finds at run time, so the TIFF cases
// are added only when this is true.
bool haveTiff() {
    return QImageReader::supportedImageFormats().contains("tiff");
}

// A picture with a colour of its own in every corner, so that a turned or shifted decode shows.
QImage pattern(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        }
    }
    return picture;
}

// Encodes into an in-memory buffer with Qt's writer for the named format. A failed write is
// recorded as a test failure, but the bytes that reached the buffer are still returned, possibly
// none.
QByteArray encoded(const QImage& picture, const char* format) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(picture)) << format << ": " << writer.errorString().toStdString();
    return buffer.data();
}

// Stores the value's four bytes lowest first, the order BMP headers use: 16384 (0x4000) becomes 00
// 40 00 00. The array must already hold positions at to at + 3.
void putLittleEndian(QByteArray& bytes, qsizetype at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// A JPEG whose frame header states another size than its data has.
QByteArray jpegClaiming(int width, int height) {
    QByteArray jpeg = encoded(pattern(16, 16), "jpeg");
    // Finds the first frame marker. It cannot stand at offset 0, where the start-of-image marker
    // is, so a result of 0 or -1 (absent) fails the expectation.
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    EXPECT_GT(frame, 0);
    // The marker's two bytes are followed by a two-byte segment length and a one-byte precision.
    // The height is therefore at offsets 5 and 6 and the width at 7 and 8, both big-endian: 20000
    // is 0x4E 0x20. The data itself still describes 16 x 16.
    jpeg[frame + 5] = static_cast<char>(height >> 8);
    jpeg[frame + 6] = static_cast<char>(height & 0xFF);
    jpeg[frame + 7] = static_cast<char>(width >> 8);
    jpeg[frame + 8] = static_cast<char>(width & 0xFF);
    return jpeg;
}

QByteArray bmpClaiming(int width, int height) {
    QByteArray bmp = encoded(pattern(16, 16), "bmp");
    // Offsets 18 and 22 hold the width and height in the BMP info header, each a little-endian
    // 32-bit number. The pixel rows remain those of the 16 x 16 encode.
    putLittleEndian(bmp, 18, static_cast<std::uint32_t>(width));
    putLittleEndian(bmp, 22, static_cast<std::uint32_t>(height));
    return bmp;
}

// A PNG of the size with a few bytes of data, as far as Qt's reader reads for its size.
QByteArray pngClaiming(std::uint32_t width, std::uint32_t height) {
    // The file stays a few dozen bytes whatever size it states, so a 20000 x 20000 claim costs
    // nothing to build or to read.
    return pt::kPngSignature + pt::ihdrChunk(width, height, 8, 2) +
           pt::pngChunk("IDAT", pt::zlibCompressed(QByteArray(16, '\0'), 6)) +
           pt::pngChunk("IEND", {});
}

// A PNG whose data is damaged in the middle but goes on to its end, checksums made right.
QByteArray damagedPng() {
    QByteArray png = pt::pngFile(
        64, 64, [](int x, int y) { return qRgb(x * 4, y * 4, (x * y) & 0xFF); }, false, 6);
    // indexOf finds the chunk's type letters, and adding 4 skips them to reach the first byte of
    // the chunk's data.
    const qsizetype data = png.indexOf("IDAT") + 4;
    // XOR with a fixed value changes each of bytes 10 to 39 of the data. The chunk's length and
    // everything around those bytes stay as they were.
    for (qsizetype i = data + 10; i < data + 40; ++i) {
        png[i] = static_cast<char>(png[i] ^ 0x5A);
    }
    // Recomputing the CRCs makes every checksum match the changed bytes. The reader therefore
    // cannot spot the damage by a checksum and only meets it while decompressing, which the table
    // expects as Damaged rather than CutShort.
    pt::fixChecksums(png);
    return png;
}

// Each test gets a fresh temporary folder, created with the fixture and removed with it, so file
// names may repeat across tests.
class ScanReaderTest : public testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }
    // A failed write only records a failure; the path is returned either way, and the read that
    // follows then reports on whatever stands there.
    QString write(const QString& name, const QByteArray& bytes) const {
        EXPECT_TRUE(pt::writeFile(path(name), bytes)) << name.toStdString();
        return path(name);
    }

    QTemporaryDir folder;
};

// Each kind of file a user may hand over, by its content: the picture or the problem, and the
// same from the file's bytes in memory.
TEST_F(ScanReaderTest, EveryContentGivesThePictureOrItsProblem) {
    const QImage source = pattern(90, 60);
    struct Case {
        const char* name;
        QByteArray bytes;
        ScanProblem wanted;
        qint64 megapixels = 0;
    };
    const QByteArray png = encoded(source, "png");
    const QByteArray jpeg = encoded(source, "jpeg");
    const QByteArray bmp = encoded(source, "bmp");
    const QByteArray largeJpeg = encoded(pattern(800, 600), "jpeg");
    // The cut points follow the formats' layouts. A PNG's 8-byte signature and 25-byte header
    // chunk end at byte 33, so 40 bytes stop inside the next chunk. The end chunk is 12 bytes
    // (length, type, CRC, no data), so dropping 12 removes exactly it. A JPEG's last 2 bytes are
    // its end marker. Megapixels are expected only for TooLarge and are rounded up: 268.4 million
    // pixels give 269, and 200.01 million give 201.
    std::vector<Case> cases = {
        {"picture.png", png, ScanProblem::None},
        {"picture.jpg", jpeg, ScanProblem::None},
        {"picture.bmp", bmp, ScanProblem::None},
        {"PNG cut in its data", png.left(png.size() / 2), ScanProblem::CutShort},
        {"PNG cut after its header", png.left(40), ScanProblem::CutShort},
        {"PNG without its end chunk", png.left(png.size() - 12), ScanProblem::CutShort},
        {"JPEG cut in its data", largeJpeg.left(largeJpeg.size() / 2), ScanProblem::CutShort},
        {"JPEG cut just before its end", largeJpeg.left(largeJpeg.size() - 2),
         ScanProblem::CutShort},
        {"JPEG cut in its header", jpeg.left(100), ScanProblem::CutShort},
        {"BMP cut in its rows", bmp.left(bmp.size() - 100), ScanProblem::CutShort},
        {"PNG damaged in the middle", damagedPng(), ScanProblem::Damaged},
        {"text", "Kronkorken, sortiert nach Land\n", ScanProblem::NotAPicture},
        {"empty file", {}, ScanProblem::NotAPicture},
        {"a picture format not taken (PPM)", encoded(source, "ppm"), ScanProblem::NotAPicture},
        {"PNG claiming 20000 x 20000", pngClaiming(20000, 20000), ScanProblem::TooLarge, 400},
        {"JPEG claiming 20000 x 20000", jpegClaiming(20000, 20000), ScanProblem::TooLarge, 400},
        // Qt's BMP reader takes no side beyond 16384 pixels.
        {"BMP claiming 16384 x 16384", bmpClaiming(16384, 16384), ScanProblem::TooLarge, 269},
        {"PNG a row over the limit", pngClaiming(20001, 10000), ScanProblem::TooLarge, 201},
    };
    // Where the plugin is missing, the run says so on standard output instead of failing.
    if (haveTiff()) {
        const QByteArray tiff = encoded(source, "tiff");
        cases.push_back({"picture.tif", tiff, ScanProblem::None});
        cases.push_back({"TIFF cut short", tiff.left(tiff.size() / 2), ScanProblem::CutShort});
    } else {
        std::cout
            << "TIFF cases left out: Qt's TIFF reader (qt6-image-formats-plugins) is absent\n";
    }
    // n gives each case its own file, scan0, scan1 and so on, so no case reads a file that another
    // case wrote.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same bytes are read from a file and from memory. For the memory reading only the
        // problem is compared.
        const ScanReading reading = readScan(write(QStringLiteral("scan%1").arg(n++), c.bytes));
        EXPECT_EQ(reading.problem, c.wanted);
        EXPECT_EQ(reading.megapixels, c.megapixels);
        // No case in this table fails in opening or reading the file, so no system error may be
        // attached.
        EXPECT_FALSE(reading.error);
        EXPECT_EQ(readScanBytes(c.bytes).problem, c.wanted) << "from memory";
        if (c.wanted != ScanProblem::None) {
            EXPECT_TRUE(reading.image.isNull()) << "no partial picture";
            continue;
        }
        // An ASSERT here ends the whole test at the first case with a wrong format or size, before
        // the corner lookups could fall outside a smaller picture.
        ASSERT_EQ(reading.image.format(), QImage::Format_RGB888);
        ASSERT_EQ(reading.image.size(), source.size());
        // JPEG is lossy, so its corners may be up to 12 off per channel, while the lossless
        // formats must match exactly. Only "picture.jpg" ends in ".jpg"; "picture.tif" gets 0.
        const int tolerance = QByteArray(c.name).endsWith(".jpg") ? 12 : 0;
        for (const QPoint at : {QPoint(0, 0), QPoint(89, 0), QPoint(0, 59), QPoint(89, 59)}) {
            const QRgb got = reading.image.pixel(at);
            const QRgb want = source.pixel(at);
            EXPECT_LE(std::abs(qRed(got) - qRed(want)), tolerance) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qGreen(got) - qGreen(want)), tolerance) << at.x() << "," << at.y();
            EXPECT_LE(std::abs(qBlue(got) - qBlue(want)), tolerance) << at.x() << "," << at.y();
        }
    }
}

// What is no regular file is refused by its kind before it is opened: a pipe nobody writes to,
// /dev/zero that never ends. What cannot be opened or read says why.
TEST_F(ScanReaderTest, WhatIsNoFileOrCannotBeReadSaysSo) {
    const QString pipe = path(QStringLiteral("rohr"));
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString textFile = write(QStringLiteral("notiz.txt"), "x");
    struct Case {
        const char* name;
        QString path;
        ScanProblem wanted;
        int error = 0;
    };
    // Only the Unreadable cases expect an error code, since that problem alone needs the system's
    // reason. A 300-character name exceeds the 255-byte name limit of common Linux file systems.
    const Case cases[] = {
        {"a folder", folder.path(), ScanProblem::NotAFile},
        {"a pipe", pipe, ScanProblem::NotAFile},
        {"/dev/zero", QStringLiteral("/dev/zero"), ScanProblem::NotAFile},
        {"a missing file", path(QStringLiteral("fehlt.png")), ScanProblem::NotFound},
        {"an empty path", QString(), ScanProblem::NotFound},
        {"a path through a file", textFile + QStringLiteral("/scan.png"), ScanProblem::Unreadable,
         ENOTDIR},
        {"a name too long", path(QString(300, QLatin1Char('a'))), ScanProblem::Unreadable,
         ENAMETOOLONG},
        // A regular file to stat whose first byte the system refuses to give.
        {"a read error", QStringLiteral("/proc/self/mem"), ScanProblem::Unreadable, EIO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanReading reading = readScan(c.path);
        EXPECT_EQ(reading.problem, c.wanted);
        // value() of an empty std::error_code is 0, so Case's default of 0 means that no error may
        // be attached.
        EXPECT_EQ(reading.error.value(), c.error);
        EXPECT_TRUE(reading.image.isNull());
    }
}

// Grey, palettes, 16 bits and transparency all come as RGB888, transparent parts laid onto
// white: checked pixel by pixel against the suite's reference values.
TEST_F(ScanReaderTest, EveryKindOfPngComesAsRgbOnWhite) {
    if (!pt::haveSuite()) {
        GTEST_SKIP() << "the PNG suite is absent from " << pt::suiteDir().toStdString();
    }
    for (const char* name :
         {"basn0g01", "basn0g08", "basn0g16", "basn2c16", "basn3p04", "basn3p08", "tbrn2c08",
          "tbbn3p08", "basn4a08", "basn4a16", "basn6a08", "basn6a16", "basi6a16"}) {
        SCOPED_TRACE(name);
        const ScanReading reading = readScan(pt::suitePng(QString::fromLatin1(name)));
        ASSERT_EQ(reading.problem, ScanProblem::None);
        ASSERT_EQ(reading.image.format(), QImage::Format_RGB888);
        const QJsonArray reference =
            QJsonDocument::fromJson(pt::readFile(pt::suiteDir() + QStringLiteral("/json/") +
                                                 QString::fromLatin1(name) +
                                                 QStringLiteral(".json")))
                .array();
        // The reference holds four numbers per pixel in row order: red, green, blue and alpha. A
        // count that differs means the sizes disagree, and the loop below would then index
        // wrongly.
        ASSERT_EQ(reference.size(), 4 * reading.image.width() * reading.image.height());
        const bool sixteen = QByteArray(name).endsWith("16");
        const double full = sixteen ? 65535 : 255;
        int off = 0;
        for (int i = 0; i < reference.size(); i += 4) {
            // i counts numbers, so i / 4 is the pixel's index in row order. With width 32, i = 200
            // is pixel 50, at x 18 and y 1.
            const int x = (i / 4) % reading.image.width();
            const int y = (i / 4) / reading.image.width();
            // RGB888 keeps three bytes per pixel, red first, so 3 * x reaches the pixel within its
            // row.
            const uchar* got = reading.image.constScanLine(y) + 3 * x;
            const double alpha = reference[i + 3].toDouble() / full;
            for (int channel = 0; channel < 3; ++channel) {
                // Lays the reference onto white: the channel weighted by alpha plus white weighted
                // by 1 - alpha. For 16-bit alpha 32768 over a channel of 0, this gives 255 * 32767
                // / 65535, about 127.5.
                const double want =
                    255 * (reference[i + channel].toDouble() / full * alpha + (1 - alpha));
                // 1.5 allows rounding either way and one 8-bit step. Each channel beyond that adds
                // one to off.
                off += std::abs(got[channel] - want) > 1.5;
            }
        }
        EXPECT_EQ(off, 0) << "channels more than a step away from the reference";
    }
}

// Without the suite: half-transparent red on white is pink, fully transparent is white.
TEST_F(ScanReaderTest, TransparencyIsLaidOntoWhite) {
    const QByteArray png = pt::pngFile(
        2, 1, [](int x, int) { return x == 0 ? qRgba(255, 0, 0, 128) : qRgba(0, 0, 0, 0); }, true);
    const ScanReading reading = readScanBytes(png);
    ASSERT_EQ(reading.problem, ScanProblem::None);
    ASSERT_EQ(reading.image.format(), QImage::Format_RGB888);
    // With alpha 128, green and blue give 255 * (1 - 128 / 255) = 127, and red stays 255 because
    // red and white agree there. The transparent black pixel carries no weight and comes out as
    // pure white.
    EXPECT_EQ(reading.image.pixel(0, 0), qRgb(255, 127, 127));
    EXPECT_EQ(reading.image.pixel(1, 0), qRgb(255, 255, 255));
}

// A tray scanned on A4 at 600 dpi is more than Qt lets a reader allocate by default; the limit
// is raised for the scan alone.
TEST_F(ScanReaderTest, AnA4PageAt600DpiIsRead) {
    // 4960 x 7016 pixels at 4 bytes each are 139,197,440 bytes, about 132.7 MiB. The assertion
    // below requires this to be more than the default limit.
    QImage page(4960, 7016, QImage::Format_RGB32);
    page.fill(qRgb(250, 240, 230));
    const QString file = path(QStringLiteral("tablett.jpg"));
    ASSERT_TRUE(page.save(file, "jpeg", 90));
    // Releasing the page before reading leaves only the decoded copy in memory.
    page = QImage();
    const int limit = QImageReader::allocationLimit();
    // allocationLimit is given in MiB, so multiplying by 2^20 compares it in bytes.
    ASSERT_LT(limit * qint64(1 << 20), 4960LL * 7016 * 4) << "the default would have let it in";
    const ScanReading reading = readScan(file);
    EXPECT_EQ(reading.problem, ScanProblem::None);
    EXPECT_EQ(reading.image.size(), QSize(4960, 7016));
    // QImageReader's limit applies to every reader in the process, so the reading must put it back
    // afterwards.
    EXPECT_EQ(QImageReader::allocationLimit(), limit) << "put back for the rest of the program";
}

// A picture the memory cannot hold is told apart from a broken one. The process that reads it
// has its address space limited, so the allocation fails as on a full machine.
TEST_F(ScanReaderTest, APictureTooLargeForTheMemoryIsNoMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit leaves";
#else
    // 6000 x 6000 pixels take 144,000,000 bytes at 4 bytes each, or 108,000,000 at 3. Either way
    // this is far more than the 64 MiB the child is allowed beyond what it already uses.
    QImage plain(6000, 6000, QImage::Format_RGB32);
    plain.fill(Qt::darkGreen);
    const QString file = path(QStringLiteral("gross.png"));
    ASSERT_TRUE(plain.save(file));
    // The picture is released before forking, so its memory is not counted in the child's measured
    // address space.
    plain = QImage();
    // The limit is set in a child process because an unprivileged process cannot raise a lowered
    // hard limit again. The parent stays unlimited for the reading at the end.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        long pages = 0;
        // The first number in /proc/self/statm is the total program size in pages, the address
        // space already in use.
        if (FILE* status = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(status, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(status);
        }
        // room is that size in bytes plus 64 MiB (64 << 20), so further allocations beyond 64 MiB
        // fail.
        const rlim_t room = rlim_t(pages) * sysconf(_SC_PAGESIZE) + (64 << 20);
        const rlimit limit{room, room};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) {
            // Exit code 100 means that no limit could be measured or set. It lies outside
            // ScanProblem's values, so the parent can tell it apart.
            _exit(100);
        }
        // _exit ends the child without running atexit handlers or the destructors it inherited.
        // The exit status carries the problem's integer value, which fits in a status's 8 bits.
        _exit(static_cast<int>(readScan(file).problem));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the reading process died";
    ASSERT_NE(WEXITSTATUS(status), 100) << "no limit could be set";
    EXPECT_EQ(static_cast<ScanProblem>(WEXITSTATUS(status)), ScanProblem::NoMemory);
    // Reading the same file again in the unlimited parent shows that NoMemory came from the limit,
    // not from the file.
    EXPECT_EQ(readScan(file).problem, ScanProblem::None) << "with the memory it needs";
#endif
}

// The notices name the file without its folder, in „…“, and each problem in its own words.
TEST(ScanProblemTextTest, EachProblemHasItsNotice) {
    const QString file = QStringLiteral("/home/sammler/Scans/tablett 3.jpg");
    // Builds a reading with only problem, error and megapixels set, for one fixed path, so each
    // notice depends on those fields alone.
    const auto notice = [&](ScanProblem problem, std::error_code error = {}, qint64 mp = 0) {
        ScanReading reading;
        reading.problem = problem;
        reading.error = error;
        reading.megapixels = mp;
        return scanProblemText(reading, file);
    };
    EXPECT_TRUE(notice(ScanProblem::None).isEmpty());
    EXPECT_EQ(notice(ScanProblem::NotFound),
              QStringLiteral("Die Datei „tablett 3.jpg“ gibt es nicht."));
    // The 4000 megapixels are written with a dot grouping the thousands, and the sentence names
    // 200 as the limit.
    EXPECT_EQ(notice(ScanProblem::TooLarge, {}, 4000),
              QStringLiteral("Das Bild „tablett 3.jpg“ ist mit 4.000 Megapixeln zu groß. Ein Scan "
                             "darf höchstens 200 Megapixel haben."));
    EXPECT_EQ(notice(ScanProblem::Unreadable, std::error_code(EACCES, std::generic_category())),
              QStringLiteral("Die Datei „tablett 3.jpg“ konnte nicht gelesen werden. Keine "
                             "Berechtigung, die Datei zu lesen."));
    std::set<QString> seen;
    for (const ScanProblem problem :
         {ScanProblem::NotFound, ScanProblem::NotAFile, ScanProblem::Unreadable,
          ScanProblem::NotAPicture, ScanProblem::CutShort, ScanProblem::TooLarge,
          ScanProblem::NoMemory, ScanProblem::Damaged}) {
        // Every problem gets the same error and 300 megapixels, so the notices can differ only by
        // problem. seen.insert returns false for a text already produced, which marks two problems
        // sharing a notice.
        const QString text = notice(problem, std::error_code(EIO, std::generic_category()), 300);
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(text.contains(QStringLiteral("„tablett 3.jpg“")));
        EXPECT_FALSE(text.contains(QStringLiteral("Scans/")));
        EXPECT_TRUE(text.endsWith(QLatin1Char('.')));
        EXPECT_TRUE(seen.insert(text).second) << "a notice of its own";
    }
}

// Reading has its own sentences beside writing's, and the same fallback.
TEST(ScanProblemTextTest, ReadReasonsAreOwnSentencesWithANumberedFallback) {
    std::set<std::string> sentences;
    // Each of these errors must have a sentence of its own: none may contain the numbered
    // fallback, and a duplicate would fail the set insertion.
    for (const int error : {ENOENT, EACCES, EPERM, ENOTDIR, EISDIR, ENAMETOOLONG, ELOOP, EIO,
                            EOVERFLOW, EMFILE, ENFILE, ENOMEM}) {
        const std::string reason =
            readFailureReason(std::error_code(error, std::generic_category()));
        EXPECT_EQ(reason.find("Fehler Nr."), std::string::npos) << error;
        EXPECT_TRUE(sentences.insert(reason).second) << "its own sentence, error " << error;
    }
    // EXDEV is outside the list, so it gets the fallback sentence that names the error's number.
    EXPECT_EQ(readFailureReason(std::error_code(EXDEV, std::generic_category())),
              "Das System meldet den Fehler Nr. " + std::to_string(EXDEV) + ".");
    EXPECT_NE(readFailureReason(std::error_code(EACCES, std::generic_category())),
              writeFailureReason(std::error_code(EACCES, std::generic_category())));
}

} // namespace
} // namespace dovra
