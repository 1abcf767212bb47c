// SPDX-License-Identifier: GPL-3.0-or-later
// The PNG decoder: any bytes give a null picture or an opaque 205 x 205 one, and decoding
// straight into the scaler gives exactly what decoding whole and scaling gives, damage and all.
#include "picture/PictureScaling.h"
#include "picture/PngDecoder.h"
#include "reference/WholePngDecoder.h"

#include <QBuffer>
#include <cstdint>
#include <cstdlib>

namespace {

// Small enough that the whole-picture decoder stays quick; claims above it are refused by
// both decoders alike.
constexpr std::int64_t kCompared = 1 << 20;
// What the preview allows: only the streamed decoder can take it.
constexpr std::int64_t kPreview = 1'000'000'000;

template <class Decode> QImage run(const QByteArray& bytes, Decode decode) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return decode(buffer);
}

void checkShown(const QImage& picture) {
    if (picture.isNull()) {
        return;
    }
    if (picture.size() != QSize(dovra::picture::kPictureSize, dovra::picture::kPictureSize) ||
        picture.format() != QImage::Format_RGB32) {
        std::abort();
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(row[x]) != 0xFF) {
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace dovra::picture;
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QImage whole =
        run(bytes, [](QIODevice& d) { return dovra::reference::decodePng(d, kCompared); });
    const QImage streamed = run(bytes, [](QIODevice& d) { return decodeScaledPng(d, kCompared); });
    if (!(streamed == scaleToPictureSize(whole))) {
        std::abort();
    }
    checkShown(streamed);
    checkShown(run(bytes, [](QIODevice& d) { return decodeScaledPng(d, kPreview); }));
    return 0;
}
