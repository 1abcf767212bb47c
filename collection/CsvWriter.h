// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "LineBlocks.h"

#include <cstddef>
#include <functional>

namespace dovra {

// Writes the records at the positions, in their order, as a table for spreadsheets
// (CsvLineCodec.h): its start first, then one line per record, in blocks (LineBlocks). A
// position that holds no record is left out. Tells `progress` how many records are written
// now and then. False as soon as the sink refuses a block; no block follows then.
bool writeCsvTable(const CapCollection& collection, RowPositions rows, const BlockSink& sink,
                   const std::function<void(std::size_t written)>& progress = {});

} // namespace dovra
