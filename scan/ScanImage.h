// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace dovra::scan {

// A view of a decoded scan or photo of a tray: 8-bit RGB (R, G, B order), top row first. The
// pixels stay the caller's; rows may be padded (QImage::Format_RGB888 pads them to 4 bytes).
struct ScanImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
};

// A cap's outline, in pixels of the scan.
struct CapCircle {
    double x = 0;
    double y = 0;
    double radius = 0;
};

} // namespace dovra::scan
