// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "BenchTable.h"

#include <QSize>
#include <QString>
#include <string>

namespace dovra::bench {

class Session;

// The photos the benchmark's collections point to: the first three records show them.
struct Pictures {
    QString png;  // 4000 x 3000
    QString bmp;  // the same picture
    QString huge; // larger than any camera's, e.g. 20000 x 10000
    QSize hugeSize;
};

// Writes the photos into the folder; false when one cannot be written.
bool writePictures(const QString& folder, QSize hugeSize, Pictures& pictures);

// The previews by arrow key and by click in a session whose first three rows show the photos,
// each against one libpng decode of the same file in the same run; and the memory a preview
// takes on top of what the program held, each measured in a fresh program (`self` started with
// --child-preview) that has opened `smallCollection`.
void measurePreviews(Table& table, Session& session, int records, int runs,
                     const Pictures& pictures, const std::string& self,
                     const QString& smallCollection);

// The child's side: opens the collection, shows row `from`, then moves to row `to` by arrow
// key; prints the extra peak kilobytes, the milliseconds and whether a picture is shown.
int childPreview(int argc, char** argv, const char* collection, int from, int to);

} // namespace dovra::bench
