// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// The columns of RecordList, left to right. The number of a column is its place in the list and
// the number a click on its title reports.
enum class Column { SetNumber, CapNumber, TotalNumber, Name, Country, FoundDate, Damage };

constexpr int columnCount = 7;
// The columns a title click sorts: all but the damage text.
constexpr int sortableColumnCount = 6;

constexpr int number(Column column) {
    return static_cast<int>(column);
}

// Everything about one column: what its title says, how wide it is, what its cells show and by
// which key a title click sorts it. A column sorts either by a number or by a text.
struct ColumnRule {
    Column column;
    std::string_view title; // UTF-8, as the sources write it
    int width;
    // Windows-1252, at most the first `limit` characters of a text
    std::string (*cellText)(const CapRecord& record, std::size_t limit);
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

namespace toolkit {
class Toolkit;
}

// Gives RecordList its seven columns with their titles and widths.
void setUpListColumns(toolkit::Toolkit& toolkit);
// What a row of RecordList shows in a column, in Windows-1252, at most the first `limit`
// characters of a text.
std::string cellText(const CapRecord& record, int column, std::size_t limit);

} // namespace dovra
