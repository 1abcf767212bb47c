// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/CapSignature.h"
#include "scan/ScanImage.h"

#include <opencv2/core.hpp>

// For the library's own sources only: OpenCV stays out of its public headers.
namespace dovra::scan {

// An OpenCV header over the caller's pixels, never a copy: 8-bit RGB or RGBA. Empty for a view
// that cannot be read (no pixels, no size, rows shorter than the width). OpenCV only reads
// through it; its type wants a pointer it could write.
inline cv::Mat matOf(const ScanImage& image) {
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        image.bytesPerLine < 3 * std::ptrdiff_t(image.width)) {
        return {};
    }
    return cv::Mat(image.height, image.width, CV_8UC3, const_cast<std::uint8_t*>(image.pixels),
                   std::size_t(image.bytesPerLine));
}

inline cv::Mat matOf(const RgbaImage& image) {
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 ||
        image.bytesPerLine < 4 * std::ptrdiff_t(image.width)) {
        return {};
    }
    return cv::Mat(image.height, image.width, CV_8UC4, const_cast<std::uint8_t*>(image.pixels),
                   std::size_t(image.bytesPerLine));
}

} // namespace dovra::scan
