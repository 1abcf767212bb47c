// SPDX-License-Identifier: GPL-3.0-or-later
#include "Columns.h"

#include "ui/toolkit/Text.h"
#include "ui/toolkit/Toolkit.h"

#include <vector>

namespace dovra {

namespace {

// The keys a title click sorts by: a number column by its number, which orders the rows as
// their texts read, a text column by its text's bytes.
template <std::size_t k> std::int32_t numberKey(const CapRecord& record) {
    // Each column index k gets its own instance of this template, so ColumnRule can hold a plain
    // function pointer that takes no column argument.
    return numberOf(record, recordColumns[k].number);
}
template <std::size_t k> std::string_view textKey(const CapRecord& record) {
    return record.text(recordColumns[k].text);
}

// Exactly one of the two keys is set: the number key for a numeric record column, the text key
// otherwise.
template <std::size_t k> constexpr ColumnRule sortedColumn(int width) {
    return {recordColumns[k].column, width, recordColumns[k].numeric ? &numberKey<k> : nullptr,
            recordColumns[k].numeric ? nullptr : &textKey<k>};
}

// The position in this array is the column's number as a title click reports it. The damage column
// comes last and has neither key, so it cannot be sorted.
constexpr std::array<ColumnRule, columnCount> rules = {
    sortedColumn<0>(50),
    sortedColumn<1>(50),
    sortedColumn<2>(50),
    sortedColumn<3>(250),
    sortedColumn<4>(100),
    sortedColumn<5>(100),
    ColumnRule{Column::Damage, 150, nullptr, nullptr},
};

// This check runs at compile time. Each rule must stand at its column's index. The first
// sortableColumnCount rules must have a key and the rest must have none.
static_assert(
    [] {
        for (int k = 0; k < columnCount; ++k) {
            const ColumnRule& rule = rules[static_cast<std::size_t>(k)];
            if (number(rule.column) != k ||
                (k < sortableColumnCount) != (rule.numberKey || rule.textKey)) {
                return false;
            }
        }
        return true;
    }(),
    "a column's rule stands at the column's place, and the sortable ones have a key");

} // namespace

const std::array<ColumnRule, columnCount>& columnRules() {
    return rules;
}

QString columnTitle(RecordColumn column) {
    return toolkit::toQString(recordColumn(column).title);
}

void setUpListColumns(toolkit::Toolkit& toolkit) {
    std::vector<toolkit::ListColumn> columns;
    for (const ColumnRule& rule : columnRules()) {
        columns.push_back({columnTitle(rule.column), rule.width});
    }
    // The list calls cellText for each cell it shows, with the rule order above as the column
    // numbers.
    toolkit.setListColumns(Control::RecordList, columns, &cellText);
}

// A column outside 0 to columnCount - 1, such as -1 or 7, shows an empty text.
std::string cellText(const CapRecord& record, int column, std::size_t limit) {
    return column >= 0 && column < columnCount
               ? columnText(record, static_cast<RecordColumn>(column), limit)
               : std::string();
}

} // namespace dovra
