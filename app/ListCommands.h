// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace dovra {

struct CapRecord;
struct Program;
struct StatisticsFigures;

// Rebuilds RecordList from the collection through the country, name and set-number filters,
// then refreshes the statistics of the whole collection. No row is selected afterwards, and an
// add goes to the end. A caller that has those statistics at hand, as an open does, passes
// them: with no filter set every record is a row, and no record need be read.
void refreshList(Program& program, const StatisticsFigures* wholeCollection = nullptr);

// Every event of CountryBox, SetNumberField and NameField: the list follows the filters, then
// the events that piled up meanwhile are dropped, while the input behind them still arrives.
void handleFilterEvent(Program& program);

// The position of the record the selected row shows, which the next add then goes behind; -1
// when no row is selected.
std::int32_t positionOfSelectedRow(Program& program);
// The same record itself; none when no row is selected.
const CapRecord* recordOfSelectedRow(Program& program);

} // namespace dovra
