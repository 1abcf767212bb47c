#pragma once

#include <QImage>
#include <QString>
#include <cstdint>

namespace dovra::toolkit {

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

} // namespace dovra::toolkit
