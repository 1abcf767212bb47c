// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordStore.h"

#include "LargeArrays.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace dovra {

// The slow path of newRecord, reached when spare_ holds ids or the filling block is full. A spare
// id goes out first; otherwise a block is made if needed and newRecord runs again, this time on
// its fast path.
std::uint32_t RecordStore::newRecordElsewhere() {
    if (!spare_.empty()) {
        const std::uint32_t id = spare_.back();
        spare_.pop_back();
        return id;
    }
    // A full block stays in blocks_ and its records keep their numbers; only new records move on
    // to the next block.
    if (!hasFilling_ || blocks_[filling_]->handedOut() == RecordBlock::capacity) {
        roomForOneMore(blocks_);
        // When reserveNextBlock has mapped memory ahead, next_ is handed to the new block;
        // otherwise the block is made fresh, with firstTextBytes_ of text room.
        blocks_.push_back(next_ ? RecordBlock::create(std::move(next_), firstTextBytes_)
                                : RecordBlock::create(firstTextBytes_));
        // The new block is the last one, so its index is size-1. Its records are numbered (index
        // << 17) | slot: index 2, slot 5 gives 262149.
        filling_ = blocks_.size() - 1;
        hasFilling_ = true;
    }
    return newRecord();
}

// Call this before free, so that free's push_back into spare_ finds room already made.
void RecordStore::makeRoomToFree() {
    roomForOneMore(spare_);
}

void RecordStore::free(std::uint32_t id) {
    // The id must name a record in a block the store holds, because record indexes blocks_ without
    // a check.
    CapRecord& record = this->record(id);
    record.setTexts({});
    record.setSetNumber(0);
    record.setCapNumber(0);
    record.setTotalNumber(0);
    // Taken from the back by newRecordElsewhere, so the record freed last is the first one handed
    // out again.
    spare_.push_back(id);
}

// A reservation already held is returned as it is, not replaced. The pointer points into the store
// itself.
const RecordBlock::Reserved* RecordStore::reserveNextBlock() {
    if (!next_) {
        try {
            next_ = RecordBlock::reserveMemory(firstTextBytes_);
        } catch (const std::bad_alloc&) {
            return nullptr; // then the block is made when it is needed, or fails then
        }
    }
    return &next_;
}

void RecordStore::releaseUnusedTextRoom() {
    for (const RecordBlockPointer& block : blocks_) {
        block->releaseUnusedRoom();
    }
}

void RecordStore::compactTexts() {
    for (RecordBlockPointer& block : blocks_) {
        block->compact();
    }
}

// With this room made for the same other store, the push_backs in take cannot allocate.
void RecordStore::makeRoomToTake(const RecordStore& other) {
    blocks_.reserve(blocks_.size() + other.blocks_.size());
}

void RecordStore::take(RecordStore&& other) {
    // before.blocks is the count of this store's blocks, which the index of other's filling block
    // shifts by. With 3 blocks here and other filling its block 1, the result is 4.
    const Mark before = mark();
    for (RecordBlockPointer& block : other.blocks_) {
        blocks_.push_back(std::move(block));
    }
    // A filling block already here keeps its role; only when there is none does other's take over.
    if (!hasFilling_) {
        filling_ = before.blocks + other.filling_;
        hasFilling_ = other.hasFilling_;
    }
    // Other's spare ids and its reservation are not carried over.
    other = RecordStore();
}

RecordStore::Detached RecordStore::detachSince(const Mark& mark) {
    Detached detached;
    // This reserve is the only allocation, so a bad_alloc leaves the store unchanged. mark.blocks
    // must not exceed blocks_.size().
    detached.blocks_.reserve(blocks_.size() - mark.blocks);
    // Nothing below allocates.
    detached.firstBlock_ = mark.blocks;
    detached.wasFilling_ = hasFilling_ && filling_ >= mark.blocks;
    detached.filling_ = filling_;
    for (std::size_t block = mark.blocks; block < blocks_.size(); ++block) {
        detached.blocks_.push_back(std::move(blocks_[block]));
    }
    blocks_.resize(mark.blocks); // keeps its room, for the blocks to come back
    // The first number of the first detached block: mark.blocks 3 gives 393216. Spare ids at or
    // above it are dropped, so that none is handed out while its block is away.
    const std::uint32_t firstGone = static_cast<std::uint32_t>(mark.blocks) << slotBits;
    std::erase_if(spare_, [firstGone](std::uint32_t id) { return id >= firstGone; });
    // A filling block that is not among the detached ones stays the filling block.
    if (detached.wasFilling_) {
        hasFilling_ = mark.hadBlockToFill;
        filling_ = mark.hadBlockToFill ? mark.filling : 0;
    }
    return detached;
}

void RecordStore::attach(Detached&& detached) {
    if (blocks_.size() != detached.firstBlock_) {
        // Their records' numbers name the places they left: blocks made there since would be
        // taken for them, and records mixed up without a word.
        std::fputs("RecordStore::attach: blocks came back to places taken since\n", stderr);
        std::abort();
    }
    for (RecordBlockPointer& block : detached.blocks_) {
        blocks_.push_back(std::move(block));
    }
    // New records go back to coming from the block they came from when the blocks were detached.
    if (detached.wasFilling_) {
        hasFilling_ = true;
        filling_ = detached.filling_;
    }
    // Leaves detached empty, so its bytes() then reports 0.
    detached = Detached();
}

std::size_t RecordStore::Detached::bytes() const {
    std::size_t bytes = 0;
    for (const RecordBlockPointer& block : blocks_) {
        // Each block costs its fixed RecordBlock::bytes plus the text memory its arena has mapped.
        bytes += RecordBlock::bytes + block->arenaRoom().mapped;
    }
    return bytes;
}

void RecordStore::giveBack(const Mark& mark) {
    // The spare ids and the filling index are left as they are, except that filling_ is zeroed
    // when the mark had no block to fill.
    blocks_.resize(mark.blocks);
    hasFilling_ = mark.hadBlockToFill;
    if (!hasFilling_) {
        filling_ = 0;
    }
}

} // namespace dovra
