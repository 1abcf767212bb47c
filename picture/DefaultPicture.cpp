// SPDX-License-Identifier: GPL-3.0-or-later
#include "DefaultPicture.h"

#include "BmpDecoder.h"
#include "resources/DefaultPictureData.h"

#include <QBuffer>
#include <QByteArray>

namespace dovra::picture {

QImage defaultPicture() {
    // The built-in file is ours and small; it goes through the same reader as a user's BMP so
    // that there is one place that knows the format.
    const auto file = resources::defaultPictureBmp();
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(file.data()),
                                               static_cast<qsizetype>(file.size()));
    QBuffer device(&bytes);
    if (!device.open(QIODevice::ReadOnly)) {
        return {};
    }
    constexpr std::int64_t kMaxDefaultPixels = 1024 * 1024;
    return decodeBmp(device, kMaxDefaultPixels);
}

} // namespace dovra::picture
