// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <cstdint>
#include <vector>

namespace dovra::scan {

// A cut-out picture: straight (not premultiplied) RGBA, rows packed, width * 4 bytes per row.
struct CapCrop {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The square around the cap with a margin of 4 % of its diameter on each side, at the scan's own
// resolution, scaled down only when its side is larger than `largestSide`. Everything outside
// the circle, and wherever the square reaches beyond the scan, is transparent. An empty crop
// for an unusable scan or circle (no radius, or a square of more than 32768 pixels a side);
// throws std::bad_alloc when the memory for the crop is lacking.
CapCrop cropCap(const ScanImage& scan, const CapCircle& cap, int largestSide = 1024);

} // namespace dovra::scan
