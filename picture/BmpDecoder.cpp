// SPDX-License-Identifier: GPL-3.0-or-later
#include "BmpDecoder.h"

#include "PictureScaling.h"

#include <QIODevice>
#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <vector>

namespace dovra::picture {
namespace {

constexpr std::uint32_t kPlain = 0;
constexpr std::uint32_t kRunLength8 = 1;
constexpr std::uint32_t kRunLength4 = 2;
constexpr std::uint32_t kMasks = 3;
constexpr std::uint32_t kMasksWithAlpha = 6;

constexpr qint64 kFileHeaderBytes = 14;
// File header, the largest info header, four masks and a full colour table.
constexpr qint64 kHeadBytes = kFileHeaderBytes + 124 + 16 + 256 * 4;

std::uint32_t littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// One colour channel given by a bit mask, widened to 8 bits.
class Channel {
public:
    Channel() = default;
    explicit Channel(std::uint32_t mask)
        : mask_(mask), shift_(mask == 0 ? 0 : std::countr_zero(mask)), max_(mask >> shift_) {}

    std::uint32_t operator()(std::uint32_t pixel) const {
        const std::uint32_t value = (pixel & mask_) >> shift_;
        if (max_ == 0xFF || max_ == 0) {
            return value;
        }
        return static_cast<std::uint32_t>((std::uint64_t{value} * 255 + max_ / 2) / max_);
    }

private:
    std::uint32_t mask_ = 0;
    int shift_ = 0;
    std::uint32_t max_ = 0;
};

struct Format {
    std::int64_t width = 0;
    std::int64_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kPlain;
    std::uint32_t dataOffset = 0;
    std::array<Channel, 3> channels; // red, green, blue
    // Indexes beyond the file's table stay 0: black.
    std::array<QRgb, 256> palette{};

    int y(std::int64_t fileRow) const {
        return static_cast<int>(topDown ? fileRow : height - 1 - fileRow);
    }
};

bool validDepth(const Format& f) {
    switch (f.compression) {
    case kPlain:
        return f.bits == 1 || f.bits == 4 || f.bits == 8 || f.bits == 16 || f.bits == 24 ||
               f.bits == 32;
    case kRunLength8:
        return f.bits == 8 && !f.topDown;
    case kRunLength4:
        return f.bits == 4 && !f.topDown;
    case kMasks:
    case kMasksWithAlpha:
        return f.bits == 16 || f.bits == 32;
    default:
        return false;
    }
}

void readPalette(const QByteArray& head, qsizetype at, int entryBytes, std::uint32_t used,
                 Format& f) {
    const std::uint32_t size = std::uint32_t{1} << f.bits;
    const std::uint32_t count = used == 0 || used > size ? size : used;
    for (std::uint32_t i = 0; i < count && at + entryBytes <= head.size(); ++i, at += entryBytes) {
        f.palette[i] = 0xFF000000u | (littleEndian(head, at, 3) & 0xFFFFFFu);
    }
}

bool readFormat(const QByteArray& head, std::int64_t maxPixels, Format& f) {
    if (head.size() < kFileHeaderBytes + 12 || !head.startsWith("BM")) {
        return false;
    }
    f.dataOffset = littleEndian(head, 10, 4);
    const std::uint32_t infoBytes = littleEndian(head, 14, 4);
    std::uint32_t used = 0;
    int entryBytes = 4;
    if (infoBytes == 12) {
        f.width = littleEndian(head, 18, 2);
        f.height = littleEndian(head, 20, 2);
        f.bits = static_cast<int>(littleEndian(head, 24, 2));
        entryBytes = 3;
    } else if (infoBytes == 40 || infoBytes == 52 || infoBytes == 56 || infoBytes == 108 ||
               infoBytes == 124) {
        if (head.size() < kFileHeaderBytes + 40) {
            return false;
        }
        f.width = static_cast<std::int32_t>(littleEndian(head, 18, 4));
        f.height = static_cast<std::int32_t>(littleEndian(head, 22, 4));
        f.bits = static_cast<int>(littleEndian(head, 28, 2));
        f.compression = littleEndian(head, 30, 4);
        used = littleEndian(head, 46, 4);
    } else {
        return false;
    }
    f.topDown = f.height < 0;
    f.height = f.topDown ? -f.height : f.height;
    if (f.width <= 0 || f.height <= 0 || f.width > kMaxBmpSide || f.height > kMaxBmpSide ||
        f.width * f.height > maxPixels || !validDepth(f)) {
        return false;
    }
    qsizetype tableAt = kFileHeaderBytes + infoBytes;
    if (f.compression == kMasks || f.compression == kMasksWithAlpha) {
        // After a 40-byte header the masks follow it; longer headers hold them in the same place.
        if (head.size() < kFileHeaderBytes + 52) {
            return false;
        }
        f.channels = {Channel(littleEndian(head, 54, 4)), Channel(littleEndian(head, 58, 4)),
                      Channel(littleEndian(head, 62, 4))};
        if (infoBytes == 40) {
            tableAt += f.compression == kMasks ? 12 : 16;
        }
    } else if (f.bits == 16) {
        f.channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
    } else if (f.bits == 32) {
        f.channels = {Channel(0xFF0000), Channel(0xFF00), Channel(0xFF)};
    }
    if (f.bits <= 8) {
        readPalette(head, tableAt, entryBytes, used, f);
    }
    return true;
}

// The pixel data, read in blocks.
class Bytes {
public:
    explicit Bytes(QIODevice& device) : device_(device), buffer_(64 * 1024) {}

    // The next byte, or -1 at the end of the file.
    int next() {
        if (at_ == end_ && !fill()) {
            return -1;
        }
        return buffer_[at_++];
    }

    // Copies up to `count` bytes; fewer only at the end of the file.
    std::size_t read(unsigned char* out, std::size_t count) {
        std::size_t copied = 0;
        while (copied < count && (at_ < end_ || fill())) {
            const std::size_t n = std::min(count - copied, end_ - at_);
            std::copy_n(buffer_.data() + at_, n, out + copied);
            at_ += n;
            copied += n;
        }
        return copied;
    }

private:
    bool fill() {
        const qint64 got = device_.read(reinterpret_cast<char*>(buffer_.data()),
                                        static_cast<qint64>(buffer_.size()));
        at_ = 0;
        end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
        return end_ > 0;
    }

    QIODevice& device_;
    std::vector<unsigned char> buffer_;
    std::size_t at_ = 0;
    std::size_t end_ = 0;
};

QRgb fromChannels(const Format& f, std::uint32_t pixel) {
    return 0xFF000000u | (f.channels[0](pixel) << 16) | (f.channels[1](pixel) << 8) |
           f.channels[2](pixel);
}

// Unpacks the first `got` bytes of a row; pixels they do not hold become black.
void unpackRow(const Format& f, const unsigned char* data, std::size_t got, QRgb* out) {
    const auto width = static_cast<std::size_t>(f.width);
    const std::size_t available = std::min(width, got * 8 / static_cast<std::size_t>(f.bits));
    for (std::size_t x = 0; x < available; ++x) {
        switch (f.bits) {
        case 1:
            out[x] = f.palette[(data[x / 8] >> (7 - x % 8)) & 1];
            break;
        case 4:
            out[x] = f.palette[(data[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF];
            break;
        case 8:
            out[x] = f.palette[data[x]];
            break;
        case 16:
            out[x] = fromChannels(f, data[2 * x] | (std::uint32_t{data[2 * x + 1]} << 8));
            break;
        case 24:
            out[x] = 0xFF000000u | (std::uint32_t{data[3 * x + 2]} << 16) |
                     (std::uint32_t{data[3 * x + 1]} << 8) | data[3 * x];
            break;
        default:
            out[x] = fromChannels(f, data[4 * x] | (std::uint32_t{data[4 * x + 1]} << 8) |
                                         (std::uint32_t{data[4 * x + 2]} << 16) |
                                         (std::uint32_t{data[4 * x + 3]} << 24));
            break;
        }
    }
    std::fill(out + available, out + width, 0);
}

// Rows go to a sink with ScaledPictureSums' addRow: the scaled average for the preview, the
// whole picture for a file of known size.
template <class Sink> void readPlainRows(const Format& f, Bytes& bytes, Sink& sums) {
    const auto stride = static_cast<std::size_t>((f.width * f.bits + 31) / 32 * 4);
    std::vector<unsigned char> data(stride);
    std::vector<QRgb> row(static_cast<std::size_t>(f.width));
    for (std::int64_t fileRow = 0; fileRow < f.height; ++fileRow) {
        const std::size_t got = bytes.read(data.data(), stride);
        if (got == 0) {
            return;
        }
        unpackRow(f, data.data(), got, row.data());
        sums.addRow(f.y(fileRow), row.data());
        if (got < stride) {
            return;
        }
    }
}

// Run-length codes may skip pixels, whole rows and the rest of the picture; what they skip
// stays black. A row is summed only once a code has written into it, and then only the span
// written, so every code costs about the pixels it gives, whatever the width.
template <class Sink> class RunLengthRows {
public:
    RunLengthRows(const Format& f, Sink& sums)
        : f_(f), sums_(sums), row_(static_cast<std::size_t>(f.width), 0), from_(f.width) {}

    void read(Bytes& bytes) {
        while (fileRow_ < f_.height) {
            const int count = bytes.next();
            const int code = bytes.next();
            if (code < 0) {
                break;
            }
            if (count > 0) {
                for (int i = 0; i < count; ++i) {
                    put(f_.bits == 8 ? code : (i % 2 == 0 ? code >> 4 : code & 0xF));
                }
            } else if (code == 0) {
                nextRows(1);
                x_ = 0;
            } else if (code == 1) {
                break;
            } else if (code == 2) {
                const int right = bytes.next();
                const int down = bytes.next();
                if (down < 0) {
                    break;
                }
                nextRows(down);
                x_ += right;
            } else if (!readLiteral(bytes, code)) {
                break;
            }
        }
        flush();
    }

private:
    bool readLiteral(Bytes& bytes, int pixels) {
        const int length = f_.bits == 8 ? pixels : (pixels + 1) / 2;
        for (int i = 0; i < length; ++i) {
            const int value = bytes.next();
            if (value < 0) {
                return false;
            }
            if (f_.bits == 8) {
                put(value);
            } else {
                put(value >> 4);
                if (2 * i + 1 < pixels) {
                    put(value & 0xF);
                }
            }
        }
        // Literal runs keep the codes on 16-bit boundaries.
        return length % 2 == 0 || bytes.next() >= 0;
    }

    void put(int index) {
        if (x_ < f_.width) {
            row_[static_cast<std::size_t>(x_)] = f_.palette[static_cast<std::size_t>(index)];
            from_ = std::min(from_, x_);
            to_ = std::max(to_, x_ + 1);
        }
        ++x_;
    }

    void nextRows(int rows) {
        if (rows > 0) {
            flush();
            fileRow_ += rows;
        }
    }

    // Only the pixels between the first and the last one written are summed and cleared.
    void flush() {
        if (from_ < to_ && fileRow_ < f_.height) {
            sums_.addRow(f_.y(fileRow_), row_.data(), static_cast<int>(from_),
                         static_cast<int>(to_));
            std::fill(row_.begin() + from_, row_.begin() + to_, 0);
        }
        from_ = f_.width;
        to_ = 0;
    }

    const Format& f_;
    Sink& sums_;
    std::vector<QRgb> row_;
    std::int64_t fileRow_ = 0;
    std::int64_t x_ = 0;
    std::int64_t from_; // the span written into the row since it was last summed
    std::int64_t to_ = 0;
};

// The picture at its own size; pixels never added stay black.
class WholePicture {
public:
    WholePicture(int width, int height) : picture_(width, height, QImage::Format_RGB32) {
        if (picture_.isNull()) {
            throw std::bad_alloc();
        }
        picture_.fill(Qt::black);
    }

    void addRow(int y, const QRgb* row) { addRow(y, row, 0, picture_.width()); }
    void addRow(int y, const QRgb* row, int from, int to) {
        auto* out = reinterpret_cast<QRgb*>(picture_.scanLine(y));
        // Rows count a pixel by its low three bytes, as the scaled sums do.
        for (int x = from; x < to; ++x) {
            out[x] = 0xFF000000u | row[x];
        }
    }

    QImage picture() const { return picture_; }

private:
    QImage picture_;
};

// The sink is made from the picture's size and `sizing`, what else it needs to know.
template <class Sink, class... Sizing>
QImage decode(QIODevice& device, std::int64_t maxPixels, Sizing... sizing) {
    Format format;
    if (!readFormat(device.read(kHeadBytes), maxPixels, format)) {
        return {};
    }
    try {
        Sink sums(static_cast<int>(format.width), static_cast<int>(format.height), sizing...);
        // Pixel data that begins past the end of the file is simply absent: all black.
        if (device.seek(format.dataOffset)) {
            Bytes bytes(device);
            if (format.compression == kRunLength8 || format.compression == kRunLength4) {
                RunLengthRows<Sink>(format, sums).read(bytes);
            } else {
                readPlainRows(format, bytes, sums);
            }
        }
        return sums.picture();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace

QImage decodeScaledBmp(QIODevice& device, std::int64_t maxPixels, ScaledSize size) {
    return decode<ScaledPictureSums>(device, maxPixels, size);
}

QImage decodeBmp(QIODevice& device, std::int64_t maxPixels) {
    return decode<WholePicture>(device, maxPixels);
}

} // namespace dovra::picture
