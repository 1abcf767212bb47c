// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <cstdint>

namespace dovra::picture {

// No picture file may make the program decode more pixels than this, whatever it claims. The
// pictures are streamed, so this bounds the time a preview may take, not its memory; it lets
// a 1-bit PNG that inflates a hundred kilobytes into a gigapixel finish in seconds.
inline constexpr std::int64_t kMaxPicturePixels = 1'000'000'000;

// Reads a BMP or PNG picture file, its first bytes deciding which, never its name, and gives
// its kPictureSize x kPictureSize area average as opaque RGB32 of the colours stored in the
// file. The file is decoded row by row into the average, never held whole. Null when the path
// is empty, the file is missing, unreadable or not a regular file, its content is neither BMP
// nor PNG or its header is unreadable as such, or the picture exceeds kMaxPicturePixels.
// Damaged or short pixel data still loads, black where the file gives no pixels, as
// decodeScaledPng and decodeScaledBmp describe.
QImage loadScaledPicture(const QString& path);

// The same picture at the largest size inside the box that keeps its aspect, never enlarged
// (ScaledSize::within): decoded once, row by row, into that size, as for a picture board.
QImage loadPictureWithin(const QString& path, QSize box);

// Loads pictures by loadScaledPicture, except that a load of the same file (path, device,
// inode, size and modification time) within the same turn of the event loop as the load
// before it takes that load's picture: one click raises two events that each preview the
// selected record. A turn ends as soon as Qt delivers input again, so every action of the user
// reads the file afresh, and a file that changed is read again whenever.
class PictureLoader {
public:
    QImage load(const QString& path, std::uint64_t turn);

private:
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const Identity&) const = default;
    };
    static bool identify(const QString& path, Identity& identity);

    QString path_;
    std::uint64_t turn_ = 0;
    bool held_ = false; // path_, turn_, identity_ and picture_ describe the last load
    Identity identity_;
    QImage picture_;
};

} // namespace dovra::picture
