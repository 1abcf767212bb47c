// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <cstdint>

class QIODevice;

namespace dovra::reference {

// The whole picture at the file's own size, of which decodeScaledPng gives the area average:
// the same colours, the same refusals and the same rows kept after damage (see PngDecoder.h).
// The program never holds a whole picture; tests, the fuzzer and the benchmarks check the
// program's decoder against this one.
QImage decodePng(QIODevice& device, std::int64_t maxPixels);

} // namespace dovra::reference
