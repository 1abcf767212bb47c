// SPDX-License-Identifier: GPL-3.0-or-later
// The scan reader: any bytes give an RGB888 picture within the size limit, or a problem with a
// notice and no picture. The bytes are read from memory, as the file's bytes would be.
#include "ui/ScanReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes =
        QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const dovra::ScanReading reading = dovra::readScanBytes(bytes);
    if (reading.problem == dovra::ScanProblem::None) {
        const QImage& picture = reading.image;
        if (picture.isNull() || picture.format() != QImage::Format_RGB888 ||
            qint64(picture.width()) * picture.height() > dovra::kMaxScanMegapixels * 1'000'000) {
            std::abort();
        }
        return 0;
    }
    if (!reading.image.isNull() ||
        dovra::scanProblemText(reading, QStringLiteral("scan.png")).isEmpty()) {
        std::abort();
    }
    if (reading.problem == dovra::ScanProblem::TooLarge &&
        reading.megapixels <= dovra::kMaxScanMegapixels) {
        std::abort();
    }
    return 0;
}
