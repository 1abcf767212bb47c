// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PictureScaling.h"

#include <QByteArrayView>
#include <QImage>
#include <cstdint>

class QIODevice;

namespace dovra::picture {

// Whether the bytes begin with the eight bytes that open every PNG file.
bool hasPngSignature(QByteArrayView head);

// Decodes the PNG that the device delivers from its current position straight into its area
// average at the size `size` gives it (the preview's by default), one row at a time, so that
// memory grows with the width alone: the colours stored in the file, palettes and grey expanded,
// 16-bit channels rounded to 8 bits, transparency of every kind dropped, as opaque RGB32.
//
// Null when the signature, the header chunk or a chunk before the image data is unreadable, or
// when the picture has more than maxPixels pixels (refused before anything is allocated).
//
// Damaged, cut short or missing image data still gives a picture: the rows libpng completed
// before it met the damage, black elsewhere. libpng decodes image data as it reads it and
// checks a chunk's checksum once it has used the chunk up, so rows decoded from a chunk whose
// checksum then proves wrong stay. Of an interlaced picture, the pixels of every pass and
// pass row completed before the damage show: a coarse picture on black.
//
// Interlaced pictures are summed pass by pass, each pass row holding only that pass's pixels on
// black; as every pixel belongs to exactly one pass, the sums end up those of the whole picture.
QImage decodeScaledPng(QIODevice& device, std::int64_t maxPixels, ScaledSize size = kPreviewSize);

} // namespace dovra::picture
