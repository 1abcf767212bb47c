// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <vector>

namespace dovra::scan {

// The caps lying on the scanned tray, in reading order. Neither the resolution nor the caps'
// colours need be known: the caps' size is taken from the scan itself. Throws nothing: an image
// that cannot be examined (empty, too large for the memory there is) gives no caps.
std::vector<CapCircle> findCaps(const ScanImage& scan);

// Rows from top to bottom, each row left to right. A row is a run of centres whose heights lie
// within about a radius of each other, measured square to the rows' own direction, so that a
// tray photographed up to 10° off square still reads row by row.
void sortInReadingOrder(std::vector<CapCircle>& caps);

} // namespace dovra::scan
