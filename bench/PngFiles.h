// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

namespace dovra::bench {

// Decodes the PNG file with libpng alone, row after row into a single row, into the four bytes
// per pixel the program shows: the least a preview of it can cost. False when it is unreadable.
bool decodeWithLibpng(const std::string& path);

// Writes a photo-like PNG of any size one row at a time, so that not even a picture of
// 200 megapixels is ever held whole.
bool writeLargePng(const std::string& path, int width, int height);

} // namespace dovra::bench
