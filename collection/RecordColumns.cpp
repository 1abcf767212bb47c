// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordColumns.h"

#include "NumberText.h"

namespace dovra {

// recordColumn indexes by the enum's value, so entry k must describe column k; this checks it at
// compile time.
static_assert(
    [] {
        for (std::size_t k = 0; k < recordColumnCount; ++k) {
            if (static_cast<std::size_t>(recordColumns[k].column) != k) {
                return false;
            }
        }
        return true;
    }(),
    "a column's rule stands at the column's place");

std::string columnText(const CapRecord& record, RecordColumn column, std::size_t limit) {
    const RecordColumnRule& rule = recordColumn(column);
    if (rule.numeric) {
        // Numeric columns ignore limit.
        return textFromNumber(numberOf(record, rule.number));
    }
    // Cuts at limit bytes: limit 3 on "Deutschland" gives "Deu".
    return std::string(record.text(rule.text).substr(0, limit));
}

} // namespace dovra
