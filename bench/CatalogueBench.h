// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QString>

namespace dovra::bench {

// The HTML catalogue: "Exportieren..." of 10,000 caps showing 600 x 600 PNG photos with and
// without pictures (time, bytes per cap), and of 100,000 caps without; then, when Debian's
// chromium and Selenium are installed, in headless Chromium the time until each page is ready
// to search and a search keystroke among 100,000 caps (bench/catalogue_browser_bench.py).
void measureCatalogue(Table& table, int runs, const QString& folder);

} // namespace dovra::bench
