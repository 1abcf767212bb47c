// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QString>
#include <string>

namespace dovra::bench {

// A tray of 70 caps as a 600 dpi A4 scan (PNG) and as a 12-megapixel phone photo (JPEG), both
// generated into `folder`: decoding each file, finding the caps on it and the extra memory
// that takes, and cutting out all caps with each encoded as PNG, as the import would.
// The whole import through the program runs in child processes of `self`.
void measureScan(Table& table, int runs, const std::string& self, const QString& folder);

} // namespace dovra::bench
