// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PrintPages.h"
#include "collection/CapCollection.h"

class QPagedPaintDevice;

namespace dovra {

// Prints the records at the positions, in their order, as a table of the list's seven columns
// on A4 pages: the heading and the column titles on every page, long texts wrapped onto as many
// lines as they take. The pages are counted first, from the lines each row needs, so that
// every foot can say how many there are; no more than a row's heights is kept meanwhile. A
// text that would not fit on a page of its own ends at the foot of its row's page. False when
// the device refused to start or to turn a page.
bool printRecordTable(QPagedPaintDevice& device, const CapCollection& collection, RowPositions rows,
                      const PrintHeading& heading, const PrintProgress& progress = {});

} // namespace dovra
