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
            tk.setState(Control::ProgressBar, value);
        }
    };
    std::vector<std::uint32_t> order;
    const ColumnRule& rule = columnRule(sort.column);
    if (rule.numberKey) {
        LargeVector<std::int32_t> keys;
        keys.reserve(n);
        for (const toolkit::ListRow& row : rows) {
            keys.push_back(rule.numberKey(*row.record));
        }
        order = selectionSortOrder(keys, direction, progress);
    } else {
        LargeVector<std::string_view> keys;
        keys.reserve(n);
        // After an earlier sort the rows visit their records in no order at all: ask for each
        // record, and then for its texts, some rows before they are read.
        constexpr std::size_t recordsAhead = 16;
        constexpr std::size_t textsAhead = 8;
        for (std::size_t i = 0; i < n; ++i) {
            if (i + recordsAhead < n) {
                __builtin_prefetch(rows[i + recordsAhead].record);
            }
            if (i + textsAhead < n) {
                rows[i + textsAhead].record->prefetchTexts();
            }
            keys.push_back(rule.textKey(*rows[i].record));
        }
        order = selectionSortOrder(keys, direction, progress);
    }
    tk.permuteRows(Control::RecordList, order);
    if (n > 0) {
        // Each pass recounts the statistics; the figures cannot change, but the walk leaves the
        // last record current, once is enough for that.
        refreshStatistics(program);
    }
    tk.setState(Control::ProgressBar, 0);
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
