// SPDX-License-Identifier: GPL-3.0-or-later
#include "Thumbnail.h"

#include "picture/PictureFile.h"

#include <QFileInfo>
#include <QImageReader>

namespace dovra {

namespace {

// Cut-outs are at most a few hundred pixels a side; a larger picture with transparency is no
// cut-out, and is read row by row like any other rather than whole by Qt.
constexpr qint64 maxWholePixels = 4096LL * 4096;

QImage transparentWithin(const QString& path, QSize box) {
    // Qt would block on a FIFO and read a device endlessly: only regular files go to it.
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    if (reader.format() != "png" ||
        QImage::toPixelFormat(reader.imageFormat()).alphaUsage() != QPixelFormat::UsesAlpha) {
        return {};
    }
    const QSize size = reader.size();
    if (size.isEmpty() || qint64(size.width()) * size.height() > maxWholePixels) {
        return {};
    }
    QImage picture = reader.read();
    if (picture.isNull() || !picture.hasAlphaChannel()) {
        return {};
    }
    if (picture.width() > box.width() || picture.height() > box.height()) {
        picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

} // namespace

QImage loadThumbnail(const QString& path, QSize box) {
    if (path.isEmpty() || box.isEmpty()) {
        return {};
    }
    QImage picture = transparentWithin(path, box);
    return picture.isNull() ? picture::loadPictureWithin(path, box) : picture;
}

} // namespace dovra
