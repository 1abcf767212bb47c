// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrintPages.h"
#include "collection/CapCollection.h"

class QPagedPaintDevice;

namespace dovra {

// Whether a board shows each cap's first picture only, or beside it its back.
enum class BoardSides { Fronts, FrontsAndBacks };

// Prints the pictures of the records at the positions, in their order, on A4 pages of 7 x 10
// cells, as collectors lay caps out on a board: each picture as large as its cell allows with
// its own aspect, set and cap number and the name under it. A record whose picture cannot be
// read shows the program's default picture. Each picture is decoded once, straight into the
// pixels its cell has at `dotsPerInch`, so that no picture is held larger than it is printed.
// With backs, each cell's picture area is halved: the first picture on the left, the cap's
// second picture ("<stem>-2.<ext>", its back) on the right, and a cap without one keeps its
// right half empty, so the pictures of every cell stand at one size.
// False when the device refused to start or to turn a page.
bool printPictureBoard(QPagedPaintDevice& device, const CapCollection& collection,
                       RowPositions rows, const PrintHeading& heading, int dotsPerInch,
                       const PrintProgress& progress = {}, BoardSides sides = BoardSides::Fronts);

} // namespace dovra
