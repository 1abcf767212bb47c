// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListCommands.h"

#include "ListMemo.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/NumberText.h"
#include "collection/Statistics.h"

#include <string_view>
#include <vector>

namespace dovra {

void refreshList(Program& program, const StatisticsFigures* wholeCollection) {
    toolkit::Toolkit& tk = program.toolkit;
    const int countryEntry = tk.currentEntry(Control::CountryBox);
    const std::string country =
        countryEntry >= 0 ? tk.entryText(Control::CountryBox, countryEntry) : std::string();
    const bool byCountry = countryEntry >= 0 && country != allCountries;
    const std::string name = tk.text(Control::NameField);
    const std::string setText = tk.text(Control::SetNumberField);
    const bool bySet = !setText.empty();
    const std::int32_t set = numberFromText(setText);

    CapCollection& collection = program.collection;
    // An add after a refresh goes to the end; only a preview click between the two puts the new
    // record elsewhere.
    program.previewed = -1;
    const auto count = static_cast<std::size_t>(collection.count());
    if (!program.listMemo) {
        program.listMemo = std::make_unique<ListMemo>(collection);
    }
    ListMemo& memo = *program.listMemo;
    if (wholeCollection && !bySet && !byCountry && name.empty()) {
        // Every record shows, in collection order.
        memo.forget();
        tk.setRowsInOrder(Control::RecordList, static_cast<std::int32_t>(count));
        showStatistics(program, *wholeCollection);
        return;
    }
    const ListMemo::Filters filters{bySet, bySet ? set : 0, byCountry,
                                    byCountry ? country : std::string(), name};
    if (memo.narrows(filters)) {
        // One more letter: only the rows shown before can still show.
        tk.setRows(Control::RecordList, count, [&](toolkit::RowBuilder& rows) {
            memo.narrow(filters, [&](std::int32_t position) {
                const bool shown =
                    collection.recordAt(position)->name().find(name) != std::string_view::npos;
                if (shown) {
                    rows.add(position);
                }
                return shown;
            });
        });
        showStatistics(program, memo.figures());
        return;
    }
    // The statistics are counted in the same walk: a million records are read once, not twice.
    StatisticsTally statistics({});
    memo.startWalk(filters);
    // One model reset replaces every row; no row is selected afterwards.
    tk.setRows(Control::RecordList, count, [&](toolkit::RowBuilder& rows) {
        std::int32_t position = 0;
        for (const CapRecord& record : collection) {
            // Only the texts a filter asks for: this walk runs at every keystroke.
            statistics.addAtEnd(record.setNumber(), record.capNumber(), !record.damage().empty());
            const bool shown = (!bySet || record.setNumber() == set) &&
                               (!byCountry || record.country() == country) &&
                               (name.empty() || record.name().find(name) != std::string_view::npos);
            if (shown) {
                rows.add(position);
                memo.markShown(position);
            }
            ++position;
        }
    });
    memo.endWalk(statistics.figures());
    showStatistics(program, statistics.figures());
}

void handleFilterEvent(Program& program) {
    refreshList(program);
    while (program.toolkit.events().take()) {
    }
}

std::int32_t positionOfSelectedRow(Program& program) {
    const int row = program.toolkit.selectedRow(Control::RecordList);
    const std::int32_t position = row < 0 ? -1 : program.toolkit.rowData(Control::RecordList, row);
    if (row >= 0) {
        program.previewed = program.collection.recordAt(position) ? position : -1;
    }
    return program.collection.recordAt(position) ? position : -1;
}

const CapRecord* recordOfSelectedRow(Program& program) {
    return program.collection.recordAt(positionOfSelectedRow(program));
}

} // namespace dovra
