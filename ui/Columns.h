// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/RecordColumns.h"

#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// The columns of RecordList, left to right: the record columns (RecordColumns.h) but the last,
// the picture's path. The number of a column is its place in the list and the number a click on
// its title reports.
using Column = RecordColumn;

constexpr int columnCount = 7;
// The columns a title click sorts: all but the damage text.
constexpr int sortableColumnCount = 6;

constexpr int number(Column column) {
    return static_cast<int>(column);
}

// What the list adds to a record column: how wide it is and by which key a title click sorts
// it, a number or a text.
struct ColumnRule {
    Column column;
    int width;
    std::int32_t (*numberKey)(const CapRecord& record);   // null for a text column
    std::string_view (*textKey)(const CapRecord& record); // null for a number column
};

const std::array<ColumnRule, columnCount>& columnRules();

// The rule of column k, for k as a title click reports it (0 to columnCount - 1).
inline const ColumnRule& columnRule(int k) {
    return columnRules()[static_cast<std::size_t>(k)];
}

inline bool isSortable(int k) {
    return k >= 0 && k < sortableColumnCount;
}

// A record column's title as every list and table of records shows it.
QString columnTitle(RecordColumn column);

namespace toolkit {
class Toolkit;
}

// Gives RecordList its seven columns with their titles and widths.
void setUpListColumns(toolkit::Toolkit& toolkit);
// What a row of RecordList shows in a column, in Windows-1252, at most the first `limit`
// characters of a text.
std::string cellText(const CapRecord& record, int column, std::size_t limit);

} // namespace dovra
