#pragma once

#include "CapRecord.h"
#include "LargeArrays.h"
#include "RecordBlock.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace dovra {

// The ordered records of the running program with a current record that the commands share:
// new records go in behind it. Reading the records, in order or by position, never moves it;
// the commands move it where the program's rules say (selectAt, selectLast, the inserts and
// deletes). A record never moves in memory, so a reference stays valid across inserts and the
// deletion of other records. Records live in blocks of about 130,000 (RecordBlock) with their
// texts beside them: an empty record costs twenty bytes, a text its length and one byte.
class CapCollection {
public:
    class const_iterator;

    std::int32_t count() const { return static_cast<std::int32_t>(records_.size()); }
    CapRecord* current() const { return current_ < 0 ? nullptr : &recordOf(records_[current_]); }
    // Position of the current record, -1 when there is none.
    std::int32_t currentPosition() const { return static_cast<std::int32_t>(current_); }

    // No record current: the next insert goes to the front.
    void reset() { current_ = -1; }
    // The records in collection order; the current record stays. Inline, as list refreshes,
    // statistics and saves read a million records in a row.
    const_iterator begin() const;
    const_iterator end() const;
    // The record at a position, or null past the ends; the current position stays.
    const CapRecord* recordAt(std::int32_t position) const {
        if (position < 0 || static_cast<std::size_t>(position) >= records_.size()) {
            return nullptr;
        }
        return &recordOf(records_[static_cast<std::size_t>(position)]);
    }
    CapRecord* recordAt(std::int32_t position) {
        return const_cast<CapRecord*>(std::as_const(*this).recordAt(position));
    }
    // Where the record at a position lies in memory will soon be asked: a hint for walks in no
    // particular order.
    void prefetchPosition(std::int32_t position) const {
        if (position >= 0 && static_cast<std::size_t>(position) < records_.size()) {
            __builtin_prefetch(records_.data() + position);
        }
    }
    CapRecord& insertAfterCurrent();
    // Room for this many records in all, asked for when their number can be guessed ahead: a
    // million records added one by one otherwise pass through ever larger arrays, each of them
    // fresh memory. Throws std::bad_alloc.
    void reserve(std::size_t records) { records_.reserve(records); }
    // The texts of each block made from now on start with room for this many bytes: when a
    // large file fills block after block, they skip growing through small pages, each of which
    // costs a fault of its own.
    void expectTextBytesPerBlock(std::size_t bytes) { firstTextBytes_ = bytes; }
    // The block that new records come from, null before the first; for advice about memory.
    const RecordBlock* fillingBlock() const {
        return hasFilling_ ? blocks_[filling_].get() : nullptr;
    }
    // The memory of the collection order, four bytes per record.
    MemoryRoom orderRoom() {
        return {reinterpret_cast<char*>(records_.data()), records_.size() * sizeof(std::uint32_t),
                records_.capacity() * sizeof(std::uint32_t)};
    }
    // Maps the memory of the block that new records come from once the filling one is full,
    // so that it can be faulted in before they come; null when it cannot be had.
    const RecordBlock::Reserved* reserveNextBlock();
    // Gives back the memory faulted in ahead for texts that never came.
    void releaseUnusedTextRoom();
    CapRecord* selectAt(std::int32_t position);
    // The last record becomes current, none in an empty collection: where every pass of the
    // program over the whole collection leaves it, so that the next insert goes to the end.
    CapRecord* selectLast() { return selectAt(count() - 1); }
    void deleteCurrent();

    // Where a file's records went, so that a load that cannot finish can be taken back whole.
    struct Taken {
        std::int32_t countBefore = 0;
        std::int32_t count = 0;
        std::size_t blocksBefore = 0;
        bool hadBlockToFill = false;
    };
    // Takes the records of a file read into a collection of their own, as reading them one by one
    // here would place them: the first one in front, the others at the end, in their order; the
    // last record is then current. It changes nothing when it throws std::bad_alloc, so a file
    // is read aside and only a complete one joins.
    Taken takeLoaded(CapCollection&& loaded);
    // Undoes that take; needs no memory. The current position is then the last record.
    void giveBack(const Taken& taken);

    // Frees the bytes that edited and deleted texts left behind; views into texts die.
    void compactTexts();

    std::int32_t countWithSetNumber(std::int32_t setNumber) const;
    // The k-th record in collection order gets totalNumber k; the current record stays.
    void renumberTotals();

    CapCollection() = default;
    CapCollection(CapCollection&&) = default;
    CapCollection& operator=(CapCollection&&) = default;
    CapCollection(const CapCollection&) = delete;
    CapCollection& operator=(const CapCollection&) = delete;

private:
    // A record's number: its block in the high bits, its slot in the low ones.
    static constexpr unsigned slotBits = 17;
    static_assert(RecordBlock::capacity <= (std::size_t{1} << slotBits));
    CapRecord& recordOf(std::uint32_t id) const {
        return blocks_[id >> slotBits]->record(id & ((1u << slotBits) - 1));
    }
    std::uint32_t newRecord();

    LargeVector<std::uint32_t> records_; // in collection order
    std::ptrdiff_t current_ = -1;
    std::vector<RecordBlockPointer> blocks_; // where the records live
    std::size_t filling_ = 0;                // the block new records come from, when any
    bool hasFilling_ = false;
    std::vector<std::uint32_t> spare_; // deleted records, empty again, to be used first
    std::size_t firstTextBytes_ = 0;
    RecordBlock::Reserved next_; // the next block's memory, when reserved ahead
};

class CapCollection::const_iterator {
public:
    using value_type = CapRecord;
    using difference_type = std::ptrdiff_t;

    const_iterator() = default;
    const CapRecord& operator*() const { return collection_->recordOf(*id_); }
    const CapRecord* operator->() const { return &**this; }
    const_iterator& operator++() {
        ++id_;
        return *this;
    }
    const_iterator operator++(int) {
        const const_iterator before = *this;
        ++id_;
        return before;
    }
    bool operator==(const const_iterator& other) const { return id_ == other.id_; }

private:
    friend class CapCollection;
    const_iterator(const CapCollection* collection, const std::uint32_t* id)
        : collection_(collection), id_(id) {}
    const CapCollection* collection_ = nullptr;
    const std::uint32_t* id_ = nullptr;
};

inline CapCollection::const_iterator CapCollection::begin() const {
    return {this, records_.data()};
}

inline CapCollection::const_iterator CapCollection::end() const {
    return {this, records_.data() + records_.size()};
}

} // namespace dovra
