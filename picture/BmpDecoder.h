// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PictureScaling.h"

#include <QImage>
#include <cstdint>

class QIODevice;

namespace dovra::picture {

// Decodes the BMP that the device delivers from its start straight into its area average at the
// size `size` gives it (the preview's by default), one row at a time, so that memory grows with
// the width alone and the work with the pixel data the file really holds: rows it does not reach
// cost nothing.
//
// Headers of 12, 40, 52, 56, 108 and 124 bytes; 1, 4 and 8 bits through a colour table, 16
// and 32 bits plain or with channel masks, 24 bits; run-length coded 4 and 8 bits; rows from
// the bottom up or, with a negative height, from the top down. Alpha plays no part.
//
// Every pixel the file does not give is black: pixel data cut short or beginning past the end
// of the file, pixels that run-length codes skip, colour indexes beyond the colour table.
// Null when the header is unreadable or of a kind not listed, or the picture has more than
// maxPixels pixels or more than kMaxBmpSide on a side.
QImage decodeScaledBmp(QIODevice& device, std::int64_t maxPixels, ScaledSize size = kPreviewSize);

// The same reading at the picture's own size, for a BMP whose size is known to be small: the
// picture is held whole, so maxPixels bounds the memory too.
QImage decodeBmp(QIODevice& device, std::int64_t maxPixels);

inline constexpr std::int64_t kMaxBmpSide = 1'000'000;

} // namespace dovra::picture
