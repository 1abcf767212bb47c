// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvWriter.h"

#include "CsvLineCodec.h"

#include <cstring>

namespace dovra {

namespace {

// Often enough for a progress bar to move smoothly, rarely enough to cost nothing.
constexpr std::size_t progressStep = 16384;

} // namespace

bool writeCsvTable(const CapCollection& collection, RowPositions rows, const BlockSink& sink,
                   const std::function<void(std::size_t written)>& progress) {
    LineBlocks blocks(sink);
    const std::string_view start = csvTableStart();
    // A new LineBlocks has refused nothing and has more than 1 MiB of room, so the short start
    // always gets room here.
    char* to = blocks.room(start.size());
    std::memcpy(to, start.data(), start.size());
    if (!blocks.wrote(to + start.size())) {
        return false;
    }
    std::size_t written = 0;
    // Returning false from the lambda stops forEachAt, and whole is then false.
    const bool whole = collection.forEachAt(rows, [&](const CapRecord* record) {
        // A position that holds no record is skipped and not counted as written.
        if (!record) {
            return true;
        }
        const RecordLine line{record->setNumber(), record->capNumber(), record->totalNumber(),
                              record->texts()};
        char* room = blocks.room(longestCsvLine(line));
        if (!room || !blocks.wrote(putCsvLine(line, room))) {
            return false;
        }
        // Progress is called at every 16384th record: with 40000 records, at 16384 and 32768, and
        // there is no call at the end.
        if (++written % progressStep == 0 && progress) {
            progress(written);
        }
        return true;
    });
    // What is left is only handed on when every record was written.
    return whole && blocks.finish();
}

} // namespace dovra
