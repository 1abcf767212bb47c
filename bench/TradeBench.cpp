// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeBench.h"

#include "CollectionGenerator.h"
#include "Processes.h"
#include "collection/CollectionOverview.h"
#include "collection/CsvLineCodec.h"
#include "collection/TradeComparison.h"
#include "collection/TradeList.h"

#include <QDir>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace dovra::bench {

namespace {

constexpr std::int32_t listLines = 100000;

void appendLine(const CapRecord& record, std::string& file) {
    RecordLine line;
    line.setNumber = record.setNumber();
    line.capNumber = record.capNumber();
    line.totalNumber = record.totalNumber();
    for (const TextField field : textFields) {
        line.texts[field] = record.text(field);
    }
    const std::size_t at = file.size();
    file.resize(at + longestCsvLine(line));
    file.resize(static_cast<std::size_t>(putCsvLine(line, file.data() + at) - file.data()));
}

// Every other line one of my caps, spread over the whole collection; the others from a
// collection generated with another seed, which shares many brewery names but few caps.
bool writePartnerList(const std::string& path, const CapCollection& mine) {
    CapCollection theirs;
    generateCollection(theirs, listLines / 2, 77);
    std::string file(csvTableStart());
    const std::int32_t step = std::max(1, mine.count() / (listLines / 2));
    for (std::int32_t i = 0; i < listLines / 2; ++i) {
        if (const CapRecord* record = mine.recordAt(i * step % std::max(1, mine.count()))) {
            appendLine(*record, file);
        }
        appendLine(*theirs.recordAt(i), file);
    }
    std::ofstream out(path, std::ios::binary);
    out << file;
    return static_cast<bool>(out.flush());
}

} // namespace

void measureTradeComparison(Table& table, int records, int runs, const QString& folder) {
    CapCollection mine;
    generateCollection(mine, records, 1);
    const std::string list =
        QDir(folder).filePath(QStringLiteral("tauschliste-%1.csv").arg(records)).toStdString();
    if (!writePartnerList(list, mine)) {
        std::fprintf(stderr, "cannot write %s\n", list.c_str());
        return;
    }
    // The overview keeps its counts up change by change from the moment it opens, and the
    // trade window asks it for the doubles: counting the collection is no part of a comparison.
    const CollectionOverview counts(mine);
    std::vector<double> times;
    std::size_t missing = 0;
    std::size_t lacking = 0;
    for (int run = 0; run < runs; ++run) {
        Clock clock;
        clock.start();
        const TradeListRead read = readTradeListFile(list);
        const DoublesList doubles = counts.doubles();
        const TradeComparison comparison = compareTradeList(read.list, mine, doubles);
        const bool read100000 =
            read.problem == TradeListProblem::None && read.list.size() == listLines;
        times.push_back(read100000 ? milliseconds(clock) : -1);
        missing = comparison.missing.size();
        lacking = comparison.doublesTheyLack.size();
    }
    std::fprintf(stderr, "trade list: %zu caps I lack, %zu groups of doubles they lack\n", missing,
                 lacking);
    table.add("compare a trade list of 100,000 lines (read it, compare)", records, times,
              Unit::Milliseconds, {"", 2000, 1},
              static_cast<double>(peakResidentKilobytes(::getpid())) / 1024);
}

} // namespace dovra::bench
