// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureFile.h"

#include "BmpDecoder.h"
#include "PngDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace dovra::picture {

namespace {

// Opens the file and peeks at its first eight bytes, handing the open device to the decoder they
// match; any other content gives a null picture.
QImage loadPicture(const QString& path, ScaledSize size) {
    // Directories, devices and pipes are no pictures, and reading a pipe could wait forever.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // peek leaves the read position at the start, where both decoders expect to find the header.
    const QByteArray head = file.peek(8);
    if (head.startsWith("BM")) {
        return decodeScaledBmp(file, kMaxPicturePixels, size);
    }
    if (hasPngSignature(head)) {
        return decodeScaledPng(file, kMaxPicturePixels, size);
    }
    return {};
}

} // namespace

QImage loadScaledPicture(const QString& path) {
    return loadPicture(path, kPreviewSize);
}

QImage loadPictureWithin(const QString& path, QSize box) {
    return loadPicture(path, ScaledSize::within(box));
}

// On failure `identity` is left untouched and false comes back, so load will not hold that result.
bool PictureLoader::identify(const QString& path, Identity& identity) {
    struct stat status {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    identity = {status.st_dev, status.st_ino, status.st_size, status.st_mtim.tv_sec,
                status.st_mtim.tv_nsec};
    return true;
}

QImage PictureLoader::load(const QString& path, std::uint64_t turn) {
    Identity identity;
    const bool identified = identify(path, identity);
    // A cached picture is reused only when every key matches, including a successful stat now.
    if (held_ && identified && turn == turn_ && path == path_ && identity == identity_) {
        return picture_;
    }
    // Cleared before decoding, so an exception from the decode leaves nothing marked as held, and
    // the old picture is released first.
    held_ = false;
    picture_ = QImage();
    picture_ = loadScaledPicture(path);
    // Identified before the decode: should the file change meanwhile, the next load differs.
    held_ = identified;
    path_ = path;
    turn_ = turn;
    identity_ = identity;
    return picture_;
}

} // namespace dovra::picture
