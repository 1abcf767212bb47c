// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QString>
#include <string>

namespace dovra::bench {

// Child: "Scan einlesen..." in the empty program with the scan at `scan` chosen and its dialog
// answered with "Übernehmen" as soon as it shows. Prints the extra peak memory in kilobytes,
// the milliseconds until the dialog showed and until the records were added, and the records.
int childScanImport(int argc, char** argv, const char* scan);

// The whole import as a user does it, each run a fresh process: its time against the decode of
// the same file, and its extra memory against four times the decoded scan (RGB888).
void measureScanImport(Table& table, int runs, const std::string& self, const std::string& what,
                       const QString& scan, double decodeMilliseconds, double decodedMegabytes);

} // namespace dovra::bench
