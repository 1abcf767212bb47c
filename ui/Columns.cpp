// SPDX-License-Identifier: GPL-3.0-or-later
#include "Columns.h"

#include "collection/NumberText.h"
#include "ui/toolkit/Toolkit.h"

#include <vector>

namespace dovra {

namespace {

// A number column shows its number written out, so sorting by the number orders the rows as
// their texts read.
template <std::int32_t (CapRecord::*field)() const>
std::string numberText(const CapRecord& record, std::size_t /*limit*/) {
    return textFromNumber((record.*field)());
}
template <std::int32_t (CapRecord::*field)() const>
std::int32_t numberKey(const CapRecord& record) {
    return (record.*field)();
}
template <std::string_view (CapRecord::*field)() const>
std::string text(const CapRecord& record, std::size_t limit) {
    return std::string((record.*field)().substr(0, limit));
}
template <std::string_view (CapRecord::*field)() const>
std::string_view textKey(const CapRecord& record) {
    return (record.*field)();
}

template <std::int32_t (CapRecord::*field)() const>
constexpr ColumnRule numberColumn(Column column, std::string_view title, int width) {
    return {column, title, width, &numberText<field>, &numberKey<field>, nullptr};
}
template <std::string_view (CapRecord::*field)() const>
constexpr ColumnRule textColumn(Column column, std::string_view title, int width) {
    return {column, title, width, &text<field>, nullptr, &textKey<field>};
}

constexpr std::array<ColumnRule, columnCount> rules = {
    numberColumn<&CapRecord::setNumber>(Column::SetNumber, "SNR", 50),
    numberColumn<&CapRecord::capNumber>(Column::CapNumber, "KNR", 50),
    numberColumn<&CapRecord::totalNumber>(Column::TotalNumber, "GNR", 50),
    textColumn<&CapRecord::name>(Column::Name, "Name", 250),
    textColumn<&CapRecord::country>(Column::Country, "Land", 100),
    textColumn<&CapRecord::foundDate>(Column::FoundDate, "Funddatum", 100),
    ColumnRule{Column::Damage, "Beschädigungen", 150, &text<&CapRecord::damage>, nullptr, nullptr},
};

static_assert(
    [] {
        for (int k = 0; k < columnCount; ++k) {
            if (number(rules[static_cast<std::size_t>(k)].column) != k) {
                return false;
            }
        }
        return true;
    }(),
    "a column's rule stands at the column's place");

} // namespace

const std::array<ColumnRule, columnCount>& columnRules() {
    return rules;
}

void setUpListColumns(toolkit::Toolkit& toolkit) {
    std::vector<toolkit::ListColumn> columns;
    for (const ColumnRule& rule : columnRules()) {
        columns.push_back(
            {QString::fromUtf8(rule.title.data(), std::ssize(rule.title)), rule.width});
    }
    toolkit.setListColumns(Control::RecordList, columns, &cellText);
}

std::string cellText(const CapRecord& record, int column, std::size_t limit) {
    return column >= 0 && column < columnCount ? columnRule(column).cellText(record, limit)
                                               : std::string();
}

} // namespace dovra
