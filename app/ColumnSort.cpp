// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColumnSort.h"

#include "CommandTexts.h"
#include "Program.h"
#include "ProgramStatus.h"
#include "collection/RowSortOrder.h"
#include "ui/Columns.h"

#include <new>
#include <span>
#include <vector>

namespace dovra {

namespace {

// Rows exchange their contents, not their places: the selection stays at its row and the next
// list refresh brings back collection order. A row's texts are its record's fields written out,
// so the keys are taken from the record; a number reads back from its text as itself.
void sortRows(Program& program) {
    const SortState& sort = program.sort;
    if (sort.column < 0) {
        return;
    }
    toolkit::Toolkit& tk = program.toolkit;
    const toolkit::ListRows& rows = tk.rows(Control::RecordList);
    const std::size_t n = rows.size();
    const int direction = sort.directions[static_cast<std::size_t>(sort.column)];
    int shown = -1;
    const SortProgress progress = [&](std::size_t pass) {
        const int value = static_cast<int>(pass * 100 / n);
        if (value != shown) {
            shown = value;
            tk.setProgress(Control::ProgressBar, value);
        }
    };
    // Every row shows a record of the collection, as each change of it refreshes the list; a
    // row that did not would leave the rows as they are rather than sort a record that is gone.
    const RowPositions positions(std::span<const toolkit::ListRow>(rows), &toolkit::ListRow::data);
    std::vector<std::uint32_t> order;
    const ColumnRule& rule = columnRule(sort.column);
    if (rule.numberKey) {
        const auto keys = program.collection.keysAt(positions, rule.numberKey);
        if (!keys) {
            return;
        }
        order = selectionSortOrder(*keys, direction, progress);
    } else {
        const auto keys = program.collection.keysAt(positions, rule.textKey);
        if (!keys) {
            return;
        }
        order = selectionSortOrder(*keys, direction, progress);
    }
    tk.permuteRows(Control::RecordList, order);
    if (n > 0) {
        // A sort of one row or more is a pass over the records, as a recount of the statistics
        // would be (their figures cannot change): an add that follows goes to the end.
        program.previewed = -1;
    }
    tk.setProgress(Control::ProgressBar, 0);
}

} // namespace

void installColumnSort(Program& program) {
    program.toolkit.setHeaderClickHook(Control::RecordList,
                                       [&program](int column) { clickColumn(program, column); });
}

void clickColumn(Program& program, int column) {
    SortState& sort = program.sort;
    const SortState before = sort;
    if (!isSortable(column)) {
        sort.column = -1;
    } else {
        std::int32_t& direction = sort.directions[static_cast<std::size_t>(column)];
        direction = direction == 1 ? -1 : 1;
        sort.column = column;
    }
    try {
        sortRows(program);
    } catch (const std::bad_alloc&) {
        // The keys and the order are made before a row moves: the rows, the collection and the
        // add's place stay as they were, and so does the sort state, so that the next click
        // asks for what this one did.
        sort = before;
        program.toolkit.setProgress(Control::ProgressBar, 0);
        enterNoticeMode(program, texts::sort::kTooLarge);
    }
}

} // namespace dovra
