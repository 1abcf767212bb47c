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

QStringList picturesOf(const QString& first) {
    if (first.isEmpty()) {
        return {};
    }
    QStringList pictures{first};
    for (int number = 2; number <= maxPicturesPerCap; ++number) {
        const QString name = numberedPicture(first, number);
        // A folder or a device of that name is no picture: only a regular file is read.
        if (QFileInfo(name).isFile()) {
            pictures << name;
        }
    }
    return pictures;
}

int freePictureNumber(const QString& first) {
    for (int number = 2; number <= maxPicturesPerCap; ++number) {
        if (!QFileInfo::exists(numberedPicture(first, number))) {
            return number;
        }
    }
    return 0;
}

} // namespace dovra::picture
