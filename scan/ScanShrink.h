// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <cstddef>
#include <cstdint>

namespace dovra::scan {

// The scan shrunk to `width` × `height` into the caller's rows of 8-bit RGB, each pixel the
// average of the scan's pixels it covers, so that a scan of tens of megapixels can be shown
// without first being copied whole at four bytes a pixel. False, with the rows untouched or
// partly written, for sizes that are no shrink of the scan or when memory runs out.
bool shrinkScan(const ScanImage& from, std::uint8_t* to, int width, int height,
                std::ptrdiff_t bytesPerLine);

} // namespace dovra::scan
