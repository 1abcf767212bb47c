// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanReader.h"

#include "FileErrorTexts.h"
#include "ScanTexts.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImageReader>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace dovra {

namespace {

constexpr qint64 kMaxScanPixels = kMaxScanMegapixels * 1'000'000;
// What Qt may allocate for a picture of that size decoded at 16 bits a channel, four channels.
// Its own default refuses a 600 dpi A4 scan even at 8 bits.
constexpr int kAllocationLimitMegabytes =
    static_cast<int>((kMaxScanPixels * 8 + (1 << 20) - 1) >> 20);

// The bytes of a scan, from an opened file or from memory, as Qt's readers take them. It notes
// what the readers do not tell: that they asked for bytes the file does not have, and why the
// system refused a read.
class ScanSource : public QIODevice {
public:
    explicit ScanSource(int descriptor) : descriptor_(descriptor) {
        struct stat status {};
        fileSize_ = fstat(descriptor, &status) == 0 ? status.st_size : 0;
    }
    explicit ScanSource(const QByteArray& bytes) : bytes_(bytes), fileSize_(bytes.size()) {}
    ~ScanSource() override {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    ScanSource(const ScanSource&) = delete;
    ScanSource& operator=(const ScanSource&) = delete;

    bool isSequential() const override { return false; }
    qint64 size() const override { return fileSize_; }

    std::error_code readError() const { return readError_; }
    // A reader that reads exact amounts is cut short by a read that got less than it asked;
    // one that fills blocks (Qt's JPEG reader does) only by one that found nothing left.
    bool endedEarly(bool readsBlocks) const { return askedPastEnd_ || (gotLess_ && !readsBlocks); }
    // What the guessing of the format read does not count: it peeks beyond a tiny file's end.
    void forgetEnds() { askedPastEnd_ = gotLess_ = false; }

protected:
    qint64 readData(char* data, qint64 length) override {
        if (length <= 0) {
            return 0;
        }
        const qint64 got = descriptor_ >= 0 ? readFile(data, length) : readBytes(data, length);
        if (got == 0) {
            askedPastEnd_ = true;
        }
        if (got >= 0 && got < length) {
            gotLess_ = true;
        }
        return got;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    qint64 readBytes(char* data, qint64 length) const {
        const qint64 at = pos();
        const qint64 count = std::clamp<qint64>(bytes_.size() - at, 0, length);
        if (count > 0) {
            std::memcpy(data, bytes_.constData() + at, static_cast<std::size_t>(count));
        }
        return count;
    }
    qint64 readFile(char* data, qint64 length) {
        qint64 got = 0;
        while (got < length) {
            const ssize_t n =
                ::pread(descriptor_, data + got, static_cast<std::size_t>(length - got),
                        static_cast<off_t>(pos() + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                readError_ = std::error_code(errno, std::generic_category());
                return -1;
            }
            if (n == 0) {
                break;
            }
            got += n;
        }
        return got;
    }

    int descriptor_ = -1;
    QByteArray bytes_;
    qint64 fileSize_ = 0;
    bool askedPastEnd_ = false;
    bool gotLess_ = false;
    std::error_code readError_;
};

// The allocation limit is Qt's, for every reader of the program: raised for a scan, then put
// back.
class AllocationLimit {
public:
    explicit AllocationLimit(int megabytes) : before_(QImageReader::allocationLimit()) {
        QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(before_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int before_;
};

ScanReading problem(ScanProblem kind, std::error_code error = {}) {
    ScanReading reading;
    reading.problem = kind;
    reading.error = error;
    return reading;
}

qint64 megapixelsOf(QSize size) {
    const qint64 pixels = qint64(size.width()) * size.height();
    return (pixels + 999'999) / 1'000'000;
}

bool readable(const QByteArray& format) {
    for (const char* name : {"png", "jpeg", "jpg", "bmp", "tiff", "tif"}) {
        if (format == name) {
            return true;
        }
    }
    return false;
}

// Transparent parts show the paper a cap would lie on. Row by row, so that a large scan is
// never held a third time at four bytes a pixel.
QImage flattenedOntoWhite(const QImage& picture) {
    QImage flat(picture.size(), QImage::Format_RGB888);
    if (flat.isNull()) {
        return {};
    }
    const QList<QRgb> colours = picture.colorTable();
    for (int y = 0; y < picture.height(); ++y) {
        QImage row(picture.constScanLine(y), picture.width(), 1, picture.bytesPerLine(),
                   picture.format());
        row.setColorTable(colours);
        const QImage premultiplied = row.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (premultiplied.isNull()) {
            return {};
        }
        const auto* in = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(0));
        uchar* out = flat.scanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            const int clear = 255 - qAlpha(in[x]);
            *out++ = static_cast<uchar>(qRed(in[x]) + clear);
            *out++ = static_cast<uchar>(qGreen(in[x]) + clear);
            *out++ = static_cast<uchar>(qBlue(in[x]) + clear);
        }
    }
    return flat;
}

ScanReading tooLarge(QSize size) {
    ScanReading reading = problem(ScanProblem::TooLarge);
    reading.megapixels = megapixelsOf(size);
    return reading;
}

bool fits(QSize size) {
    return qint64(size.width()) * size.height() <= kMaxScanPixels;
}

ScanReading readFrom(ScanSource& source) {
    source.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&source);
    reader.setAutoTransform(true);
    const QByteArray format = reader.format();
    if (source.readError()) {
        return problem(ScanProblem::Unreadable, source.readError());
    }
    if (!readable(format)) {
        return problem(ScanProblem::NotAPicture);
    }
    source.forgetEnds();
    const QSize stated = reader.size();
    if (stated.isValid() && !fits(stated)) {
        return tooLarge(stated);
    }

    QImage picture;
    bool decoded = false;
    {
        const AllocationLimit limit(kAllocationLimitMegabytes);
        decoded = reader.read(&picture) && !picture.isNull();
    }
    const bool readsBlocks = format == "jpeg" || format == "jpg";
    if (source.readError()) {
        return problem(ScanProblem::Unreadable, source.readError());
    }
    if (source.endedEarly(readsBlocks)) {
        return problem(ScanProblem::CutShort);
    }
    if (!decoded) {
        // Some readers learn the size only while decoding.
        const QSize size = stated.isValid() ? stated : reader.size();
        if (size.isValid() && !fits(size)) {
            return tooLarge(size);
        }
        // A reader whose picture could not be allocated says no more than for broken data; the
        // same allocation, tried once more now that the reader let go, tells the two apart.
        if (size.isValid() && QImage(size, QImage::Format_ARGB32).isNull()) {
            return problem(ScanProblem::NoMemory);
        }
        return problem(ScanProblem::Damaged);
    }

    ScanReading reading;
    if (picture.hasAlphaChannel()) {
        reading.image = flattenedOntoWhite(picture);
    } else {
        picture.convertTo(QImage::Format_RGB888);
        reading.image = std::move(picture);
    }
    if (reading.image.isNull() || reading.image.format() != QImage::Format_RGB888) {
        return problem(ScanProblem::NoMemory);
    }
    return reading;
}

ScanReading guarded(ScanSource& source) {
    try {
        return readFrom(source);
    } catch (const std::bad_alloc&) {
        return problem(ScanProblem::NoMemory);
    }
}

} // namespace

ScanReading readScan(const QString& path) {
    if (path.isEmpty()) {
        return problem(ScanProblem::NotFound);
    }
    const QByteArray name = QFile::encodeName(path);
    const auto failed = [](int error) {
        return error == ENOENT ? problem(ScanProblem::NotFound)
                               : problem(ScanProblem::Unreadable,
                                         std::error_code(error, std::generic_category()));
    };
    // Only a regular file is opened: opening a pipe could wait for a writer forever, and a
    // device or /dev/zero never ends.
    struct stat status {};
    if (::stat(name.constData(), &status) != 0) {
        return failed(errno);
    }
    if (!S_ISREG(status.st_mode)) {
        return problem(ScanProblem::NotAFile);
    }
    // Non-blocking, should a pipe have taken the file's place meanwhile; then refused unread.
    const int descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) {
        return failed(errno);
    }
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return problem(ScanProblem::NotAFile);
    }
    ScanSource source(descriptor);
    return guarded(source);
}

ScanReading readScanBytes(const QByteArray& bytes) {
    ScanSource source(bytes);
    return guarded(source);
}

QString scanProblemText(const ScanReading& reading, const QString& path) {
    using namespace scantexts::reading;
    const QString name = QFileInfo(path).fileName().isEmpty() ? path : QFileInfo(path).fileName();
    const auto with = [&name](QStringView text) { return text.toString().arg(name); };
    switch (reading.problem) {
    case ScanProblem::None:
        return {};
    case ScanProblem::NotFound:
        return with(kNotFound);
    case ScanProblem::NotAFile:
        return with(kNotAFile);
    case ScanProblem::Unreadable:
        return with(kUnreadable) + QLatin1Char(' ') +
               QString::fromStdString(readFailureReason(reading.error));
    case ScanProblem::NotAPicture:
        return with(kNotAPicture);
    case ScanProblem::CutShort:
        return with(kCutShort);
    case ScanProblem::TooLarge: {
        const QLocale german(QLocale::German, QLocale::Germany);
        return kTooLarge.toString().arg(name, german.toString(reading.megapixels),
                                        german.toString(kMaxScanMegapixels));
    }
    case ScanProblem::NoMemory:
        return with(kNoMemory);
    case ScanProblem::Damaged:
        return with(kDamaged);
    }
    return {};
}

} // namespace dovra
