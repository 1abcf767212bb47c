// SPDX-License-Identifier: GPL-3.0-or-later
// The BMP decoder: any bytes give a null picture or an opaque 205 x 205 one; every pixel of it
// comes from the file or is black. Where Qt's reader and ours read the same thing (complete,
// uncompressed 24-bit files), they agree pixel for pixel.
#include "picture/BmpDecoder.h"
#include "picture/PictureScaling.h"

#include <QBuffer>
#include <QImageReader>
#include <cstdint>
#include <cstdlib>

namespace {

constexpr std::int64_t kPreview = 1'000'000'000;

QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return dovra::picture::decodeScaledBmp(buffer, kPreview);
}

std::uint32_t at(const QByteArray& bytes, int offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

bool allBlack(const QImage& picture) {
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x] != 0xFF000000u) {
                return false;
            }
        }
    }
    return true;
}

// A complete, uncompressed, bottom-up 24-bit picture of at most a million pixels.
bool qtReadsItAlike(const QByteArray& bytes) {
    if (bytes.size() < 54 || at(bytes, 14, 4) != 40 || at(bytes, 28, 2) != 24 ||
        at(bytes, 30, 4) != 0) {
        return false;
    }
    const auto width = static_cast<std::int32_t>(at(bytes, 18, 4));
    const auto height = static_cast<std::int32_t>(at(bytes, 22, 4));
    if (width <= 0 || height <= 0 || std::int64_t{width} * height > 1'000'000) {
        return false;
    }
    const std::int64_t stride = (std::int64_t{width} * 3 + 3) / 4 * 4;
    const std::int64_t offset = at(bytes, 10, 4);
    return offset >= 54 && offset + stride * height <= bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dovra::picture;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage shown = decode(bytes);
    if (shown.isNull()) {
        return 0;
    }
    if (shown.size() != QSize(kPictureSize, kPictureSize) ||
        shown.format() != QImage::Format_RGB32) {
        std::abort();
    }
    for (int y = 0; y < kPictureSize; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < kPictureSize; ++x) {
            if (qAlpha(row[x]) != 0xFF) {
                std::abort();
            }
        }
    }
    // Without its pixel data the same header shows nothing but black: whatever is not in the
    // file may not show.
    const std::uint32_t offset = at(bytes, 10, 4);
    if (offset < static_cast<std::uint32_t>(bytes.size()) &&
        !allBlack(decode(bytes.left(offset)))) {
        std::abort();
    }
    if (qtReadsItAlike(bytes)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "bmp");
        QImage whole;
        if (reader.read(&whole) && !(scaleToPictureSize(whole) == shown)) {
            std::abort();
        }
    }
    return 0;
}
