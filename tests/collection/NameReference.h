// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapCollection.h"
#include "collection/NameIndex.h"

#include <string>
#include <string_view>
#include <vector>

namespace dovra::reference {

// The textbook table of the optimal string alignment distance (a swap of neighbours one step),
// row by row; its last row, returned, gives the distance to every beginning of `stored`.
std::vector<int> alignmentRow(const std::string& typed, const std::string& stored);

// NameIndex's answer worked out the slow, plain way, as its header defines similarity: every
// record's name folded and compared word with word by the textbook distance table.
std::vector<NameIndex::Similar> similarNames(const CapCollection& collection, std::string_view name,
                                             std::string_view country,
                                             std::size_t limit = NameIndex::defaultLimit);

} // namespace dovra::reference
