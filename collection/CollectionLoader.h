// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "RecordLineCodec.h"
#include "LargeArrays.h"
#include "PagePrefaulter.h"
#include "RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dovra {

// Makes the records of a file as it is read, in the file's order, into a collection of their own,
// and sees to their memory, which costs an open more than reading does: room for the file's
// records is asked for once from its size, each block's texts start with room for a block of
// typical lines, and in a file of 8 MB or more a second core faults in the huge pages that the
// records and texts are about to fill.
class CollectionLoader {
public:
    // The size of the file to be read, in bytes.
    explicit CollectionLoader(std::uint64_t fileSize);

    // A record for the line behind the ones before, once `consumed` bytes of the file are read.
    // Inline, as an open makes a million records in a row.
    void add(const RecordLine& fields, std::uint64_t consumed) {
        roomForOneMore(order_); // so that no record is made for nothing
        const std::uint32_t id = store_.newRecord();
        order_.push_back(id);
        // From the line, not back from the record, whose texts are packed.
        storeRecordLine(fields, store_.record(id));
        if (!prefaulter_) {
            return;
        }
        // Past the texts' next MiB or in a new block's texts: more to be faulted in.
        const RecordBlock* block = store_.fillingBlock();
        const MemoryRoom room = block->arenaRoom();
        if (room.start != askedFor_ || room.used >= askAgainAt_) {
            prefaultAhead(*block, room, consumed);
        }
    }
    // The records read, the last one current. Stops faulting memory in first, and gives back
    // what was faulted in for texts that never came.
    CapCollection finish();

private:
    void prefaultAhead(const RecordBlock& block, const MemoryRoom& room, std::uint64_t consumed);

    std::uint64_t size_;
    LargeVector<std::uint32_t> order_;
    RecordStore store_;
    const char* askedFor_ = nullptr;       // the texts' memory last asked for
    std::size_t askAgainAt_ = 0;           // and the bytes in use that ask for more
    std::uint64_t textBytesPerRecord_ = 0; // in the last block asked for
    // Last, so that it has stopped before the memory it faults in goes.
    std::optional<PagePrefaulter> prefaulter_;
};

} // namespace dovra
