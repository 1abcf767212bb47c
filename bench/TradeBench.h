// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QString>

namespace dovra::bench {

// "Tauschliste vergleichen" of a partner's list of 100,000 lines, half of them caps of the
// generated collection of `records` caps and half of another collector's, written as the
// program's CSV export writes it: reading the file, listing my doubles from the overview's
// counts and comparing, as the trade window does it.
void measureTradeComparison(Table& table, int records, int runs, const QString& folder);

} // namespace dovra::bench
