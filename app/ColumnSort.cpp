#include "ColumnSort.h"

#include "Program.h"
#include "ProgramStatus.h"
#include "collection/LargeArrays.h"
#include "collection/RowSortOrder.h"
#include "ui/Columns.h"

#include <string_view>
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
    const CapCollection& collection = program.collection;
    // After an earlier sort the rows visit their records in no order at all: ask for where each
    // record lies, then for the record, then for its texts, some rows before they are read.
    constexpr std::size_t placesAhead = 24;
    constexpr std::size_t recordsAhead = 16;
    constexpr std::size_t textsAhead = 8;
    const auto recordOfRow = [&](std::size_t i) {
        if (i + placesAhead < n) {
            collection.prefetchPosition(rows[i + placesAhead].data);
        }
        if (i + recordsAhead < n) {
            __builtin_prefetch(collection.recordAt(rows[i + recordsAhead].data));
        }
        if (i + textsAhead < n) {
            if (const CapRecord* ahead = collection.recordAt(rows[i + textsAhead].data)) {
                ahead->prefetchTexts();
            }
        }
        return collection.recordAt(rows[i].data);
    };
    // Every row shows a record of the collection, as each change of it refreshes the list; a
    // row that did not would leave the rows as they are rather than sort a record that is gone.
    std::vector<std::uint32_t> order;
    const ColumnRule& rule = columnRule(sort.column);
    if (rule.numberKey) {
        LargeVector<std::int32_t> keys;
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const CapRecord* record = recordOfRow(i);
            if (!record) {
                return;
            }
            keys.push_back(rule.numberKey(*record));
        }
        order = selectionSortOrder(keys, direction, progress);
    } else {
        LargeVector<std::string_view> keys;
        keys.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            const CapRecord* record = recordOfRow(i);
            if (!record) {
                return;
            }
            keys.push_back(rule.textKey(*record));
        }
        order = selectionSortOrder(keys, direction, progress);
    }
    tk.permuteRows(Control::RecordList, order);
    if (n > 0) {
        // Each pass recounts the statistics; the figures cannot change, but the walk leaves the
        // last record current, once is enough for that.
        refreshStatistics(program);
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
    if (!isSortable(column)) {
        sort.column = -1;
    } else {
        std::int32_t& direction = sort.directions[static_cast<std::size_t>(column)];
        direction = direction == 1 ? -1 : 1;
        sort.column = column;
    }
    sortRows(program);
}

} // namespace dovra
