// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QString>
#include <string>

namespace dovra::bench {

class Session;

// "Exportieren..." of every row the session's list shows as a CSV table, each run beside a save
// of the same collection in the same session, which it is measured against.
void measureCsvExport(Table& table, Session& session, int records, int runs, const QString& folder);

// The rows of the collection file exported as a PDF list, each run in a fresh program (`self`
// started with --child-export-list) that has opened the file: the time, and the peak resident
// memory during the export above what the program held before it.
void measurePdfListExport(Table& table, const QString& collection, int records, int runs,
                          const std::string& self, const QString& folder);

// The child's side: opens the collection and exports its rows as a PDF list to `target`; prints
// the extra peak kilobytes, the peak kilobytes, the milliseconds (negative when the export
// failed) and the rows exported.
int childPdfListExport(int argc, char** argv, const char* collection, const char* target);

// 1,000 records showing 1-megapixel PNGs, exported as a PDF picture board in a session of their
// own, each run beside libpng alone decoding the same files the same number of times.
void measurePictureBoardExport(Table& table, int runs, const QString& folder);

} // namespace dovra::bench
