// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <cstdint>

namespace dovra::picture {

// The PNG file of a picture of straight (not premultiplied) RGBA pixels, rows packed at
// width * 4 bytes, written for speed rather than the smallest file: each row stored as its
// difference to the pixel on its left, packed by zlib's run-length strategy. On a scan's grain
// that is about four times as fast as the adaptive filters at zlib's fastest level, and the
// files come out smaller too.
//
// Throws std::bad_alloc when memory runs out, std::invalid_argument for a size PNG cannot hold
// or missing pixels.
QByteArray encodeRgbaPng(const std::uint8_t* rgba, int width, int height);

} // namespace dovra::picture
