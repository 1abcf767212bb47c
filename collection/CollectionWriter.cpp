// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionWriter.h"

#include "LineBlocks.h"
#include "RecordLineCodec.h"

namespace dovra {

bool writeCollection(const CapCollection& collection,
                     const std::function<bool(std::string_view block)>& sink) {
    LineBlocks blocks(sink);
    for (const CapRecord& record : collection) {
        // The line only refers to the record's texts, which putRecordLine then writes out.
        const RecordLine line{record.setNumber(), record.capNumber(), record.totalNumber(),
                              record.texts()};
        // room is null after a refused block, and wrote is false when the full block it hands on
        // is refused; either way writing stops.
        char* to = blocks.room(longestLine(line));
        if (!to || !blocks.wrote(putRecordLine(line, to))) {
            return false;
        }
    }
    // An empty collection leaves nothing used, so finish calls the sink with no block.
    return blocks.finish();
}

} // namespace dovra
