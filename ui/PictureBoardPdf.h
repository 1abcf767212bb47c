// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrintPages.h"
#include "collection/CapCollection.h"

class QPagedPaintDevice;

namespace dovra {

// Prints the pictures of the records at the positions, in their order, on A4 pages of 7 x 10
// cells, as collectors lay caps out on a board: each picture as large as its cell allows with
// its own aspect, set and cap number and the name under it. A record whose picture cannot be
// read shows the program's default picture. Each picture is decoded once, straight into the
// pixels its cell has at `dotsPerInch`, so that no picture is held larger than it is printed.
// False when the device refused to start or to turn a page.
bool printPictureBoard(QPagedPaintDevice& device, const CapCollection& collection,
                       RowPositions rows, const PrintHeading& heading, int dotsPerInch,
                       const PrintProgress& progress = {});

} // namespace dovra
