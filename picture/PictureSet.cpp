// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureSet.h"

#include <QFileInfo>

namespace dovra::picture {

QString numberedPicture(const QString& first, int number) {
    if (first.isEmpty()) {
        return {};
    }
    // The extension is what follows the last dot of the file's own name, not of a folder's.
    const qsizetype slash = first.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = first.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot > slash + 1;
    const QString stem = hasExtension ? first.left(dot) : first;
    const QString extension = hasExtension ? first.mid(dot) : QString();
    return stem + QLatin1Char('-') + QString::number(number) + extension;
}

namespace {

// A numbered picture under the first picture's extension, else as a PNG, which is what a scan's
// crops are written as whatever the first picture is: "12-3.jpg" finds "12-3-2.png" too.
QString existingPicture(const QString& first, int number) {
    const QString same = numberedPicture(first, number);
    // A folder or a device of that name is no picture: only a regular file is read.
    if (QFileInfo(same).isFile()) {
        return same;
    }
    const QString png = numberedPicture(asPng(first), number);
    return png != same && QFileInfo(png).isFile() ? png : QString();
}

} // namespace

QString asPng(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash + 1 ? path.left(dot) : path) + QStringLiteral(".png");
}

QStringList picturesOf(const QString& first) {
    if (first.isEmpty()) {
        return {};
    }
    QStringList pictures{first};
    for (int number = 2; number <= maxPicturesPerCap; ++number) {
        if (const QString name = existingPicture(first, number); !name.isEmpty()) {
            pictures << name;
        }
    }
    return pictures;
}

int freePictureNumber(const QString& first) {
    for (int number = 2; number <= maxPicturesPerCap; ++number) {
        if (!QFileInfo::exists(numberedPicture(first, number)) &&
            !QFileInfo::exists(numberedPicture(asPng(first), number))) {
            return number;
        }
    }
    return 0;
}

} // namespace dovra::picture
