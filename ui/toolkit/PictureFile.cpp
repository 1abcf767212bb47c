#include "PictureFile.h"

#include "BmpDecoder.h"
#include "PngDecoder.h"

#include <QFile>
#include <QFileInfo>

namespace dovra::toolkit {

QImage loadScaledPicture(const QString& path) {
    // Directories, devices and pipes are no pictures, and reading a pipe could wait forever.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray head = file.peek(8);
    if (head.startsWith("BM")) {
        return decodeScaledBmp(file, kMaxPicturePixels);
    }
    if (hasPngSignature(head)) {
        return decodeScaledPng(file, kMaxPicturePixels);
    }
    return {};
}

} // namespace dovra::toolkit
