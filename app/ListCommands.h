// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dovra {

struct CapRecord;
struct Program;
struct StatisticsFigures;

// Rebuilds RecordList from the collection through the country, name and set-number filters,
// then refreshes the statistics of the whole collection. No row is selected afterwards, and the
// last record is current. A caller that has those statistics at hand, as an open does, passes
// them: with no filter set every record is a row, and no record need be read.
void refreshList(Program& program, const StatisticsFigures* wholeCollection = nullptr);

// Every event of CountryBox, SetNumberField and NameField: the list follows the filters, then
// the events that piled up meanwhile are dropped, while the input behind them still arrives.
void handleFilterEvent(Program& program);

// The record the selected row shows, made current; none when no row is selected.
CapRecord* recordOfSelectedRow(Program& program);

} // namespace dovra
