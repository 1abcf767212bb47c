// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapRecord.h"
#include "RecordBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dovra {

// Where a collection's records live: blocks of about 130,000 (RecordBlock) with their texts
// beside them. A record is known by a number that names its block and its slot, and it never
// moves. A deleted record waits, emptied, to be handed out again before any new one.
//
// A reader that fills block after block tells the store what to expect and maps the next block
// ahead, so that a second core can fault its memory in before the records come.
class RecordStore {
public:
    // A record's number: its block in the high bits, its slot in the low ones.
    static constexpr unsigned slotBits = 17;
    static_assert(RecordBlock::capacity <= (std::size_t{1} << slotBits));

    RecordStore() = default;
    RecordStore(RecordStore&&) = default;
    RecordStore& operator=(RecordStore&&) = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;

    CapRecord& record(std::uint32_t id) const {
        return blocks_[id >> slotBits]->record(id & ((1u << slotBits) - 1));
    }
    // A new empty record, a deleted one's place first. Throws std::bad_alloc. Inline for its
    // common case, as an open makes a million records in a row.
    std::uint32_t newRecord() {
        if (spare_.empty() && hasFilling_) {
            RecordBlock& block = *blocks_[filling_];
            if (block.handedOut() < RecordBlock::capacity) {
                const auto slot = static_cast<std::uint32_t>(block.handedOut());
                block.handOut();
                return static_cast<std::uint32_t>(filling_) << slotBits | slot;
            }
        }
        return newRecordElsewhere();
    }
    // Room to give a record back, made before anything changes, so that giving it back cannot
    // fail. Throws std::bad_alloc.
    void makeRoomToFree();
    // Empties the record and keeps it for the next newRecord; its texts become garbage.
    void free(std::uint32_t id);

    // The texts of each block made from now on start with room for this many bytes: when a
    // large file fills block after block, they skip growing through small pages, each of which
    // costs a fault of its own.
    void expectTextBytesPerBlock(std::size_t bytes) { firstTextBytes_ = bytes; }
    // The block that new records come from, null before the first; for advice about memory.
    const RecordBlock* fillingBlock() const {
        return hasFilling_ ? blocks_[filling_].get() : nullptr;
    }
    // Maps the memory of the block that new records come from once the filling one is full,
    // so that it can be faulted in before they come; null when it cannot be had.
    const RecordBlock::Reserved* reserveNextBlock();
    // Gives back the memory faulted in ahead for texts that never came.
    void releaseUnusedTextRoom();
    // Frees the bytes that edited and deleted texts left behind; views into texts die.
    void compactTexts();

    // What the store held before it took another's blocks, so that they can go again.
    struct Mark {
        std::size_t blocks = 0;
        bool hadBlockToFill = false;
        std::size_t filling = 0; // the block new records came from, when there was one
    };
    Mark mark() const { return {blocks_.size(), hasFilling_, filling_}; }
    bool empty() const { return blocks_.empty(); }
    // Room for the other store's blocks. Throws std::bad_alloc.
    void makeRoomToTake(const RecordStore& other);
    // What the numbers of the other store's records grow by when they come here.
    std::uint32_t numbersMoveBy() const {
        return static_cast<std::uint32_t>(blocks_.size()) << slotBits;
    }
    // Takes the other store's blocks behind these; needs the room made above. New records keep
    // coming from this store's block, if it has one. Its spare records and the memory it
    // reserved stay behind.
    void take(RecordStore&& other);
    // Drops the blocks taken since the mark, with their records.
    void giveBack(const Mark& mark);

    // Blocks taken out of the store with their records, kept aside while an open is taken back:
    // put back, their records have the numbers they had.
    class Detached {
    public:
        Detached() = default;
        Detached(Detached&&) = default;
        Detached& operator=(Detached&&) = default;
        std::size_t bytes() const; // the memory they hold

    private:
        friend class RecordStore;
        std::vector<RecordBlockPointer> blocks_;
        std::size_t firstBlock_ = 0;
        bool wasFilling_ = false; // new records came from one of them
        std::size_t filling_ = 0;
    };
    // Takes out the blocks added since the mark, as they are; new records then come from where
    // they came from before it. A spare record among them is not handed out again. Throws
    // std::bad_alloc before anything changes.
    Detached detachSince(const Mark& mark);
    // Puts detached blocks back; the store must hold exactly the blocks it held when they were
    // taken out. Needs no memory.
    void attach(Detached&& detached);
    // Whether the record's block is in the store (and not detached).
    bool holds(std::uint32_t id) const { return (id >> slotBits) < blocks_.size(); }

private:
    std::uint32_t newRecordElsewhere();

    std::vector<RecordBlockPointer> blocks_;
    std::size_t filling_ = 0; // the block new records come from, when any
    bool hasFilling_ = false;
    std::vector<std::uint32_t> spare_; // deleted records, empty again, to be used first
    std::size_t firstTextBytes_ = 0;
    RecordBlock::Reserved next_; // the next block's memory, when reserved ahead
};

} // namespace dovra
