// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapRecord.h"
#include "LargeArrays.h"
#include "RecordStore.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

namespace dovra {

// Collection positions where they lie in the rows of a list, one at the same place in each row:
// read there rather than copied out into an array of their own first.
class RowPositions {
public:
    // Positions that stand alone, one after another.
    explicit RowPositions(std::span<const std::int32_t> positions)
        : first_(reinterpret_cast<const unsigned char*>(positions.data())),
          count_(positions.size()), stride_(sizeof(std::int32_t)) {}
    template <class Row>
    RowPositions(std::span<const Row> rows, std::int32_t Row::*position)
        : first_(rows.empty() ? nullptr
                              : reinterpret_cast<const unsigned char*>(&(rows.front().*position))),
          count_(rows.size()), stride_(sizeof(Row)) {}

    std::size_t size() const { return count_; }
    std::int32_t operator[](std::size_t row) const {
        std::int32_t position = 0;
        std::memcpy(&position, first_ + row * stride_, sizeof position);
        return position;
    }

private:
    const unsigned char* first_;
    std::size_t count_;
    std::size_t stride_;
};

// The ordered records of the running program with a current record that the commands share:
// new records go in behind it. Reading the records, in order or by position, never moves it;
// the commands move it where the program's rules say (selectAt, selectLast, the inserts and
// deletes). A record never moves in memory, so a reference stays valid across inserts and the
// deletion of other records. The records themselves live in a RecordStore: an empty record
// costs twenty bytes, a text its length and one byte.
class CapCollection {
public:
    class const_iterator;

    CapCollection() = default;
    // The records made in `records`, in the order of their numbers in `order`; the last one is
    // current.
    CapCollection(LargeVector<std::uint32_t> order, RecordStore records);
    CapCollection(CapCollection&&) = default;
    CapCollection& operator=(CapCollection&&) = default;
    CapCollection(const CapCollection&) = delete;
    CapCollection& operator=(const CapCollection&) = delete;

    std::int32_t count() const { return static_cast<std::int32_t>(order_.size()); }
    CapRecord* current() const {
        return current_ < 0 ? nullptr : &store_.record(order_[static_cast<std::size_t>(current_)]);
    }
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
        if (position < 0 || static_cast<std::size_t>(position) >= order_.size()) {
            return nullptr;
        }
        return &store_.record(order_[static_cast<std::size_t>(position)]);
    }
    CapRecord* recordAt(std::int32_t position) {
        return const_cast<CapRecord*>(std::as_const(*this).recordAt(position));
    }
    // The key of the record at each of the positions, in their order, for a sort; none when a
    // position holds no record. Made for positions in no particular order, as the rows of a list
    // sorted before visit their records.
    using NumberKey = std::int32_t (*)(const CapRecord& record);
    using TextKey = std::string_view (*)(const CapRecord& record);
    std::optional<LargeVector<std::int32_t>> keysAt(RowPositions positions, NumberKey key) const;
    std::optional<LargeVector<std::string_view>> keysAt(RowPositions positions, TextKey key) const;
    // Visits the records at the positions, in their order, with null for a position that holds
    // none, until visit returns false; false then. Made for positions in no particular order, as
    // an export of the rows of a sorted list visits them.
    using RecordVisit = std::function<bool(const CapRecord* record)>;
    bool forEachAt(RowPositions positions, const RecordVisit& visit) const;

    CapRecord& insertAfterCurrent();
    CapRecord* selectAt(std::int32_t position);
    // The last record becomes current, none in an empty collection: where every pass of the
    // program over the whole collection leaves it, so that the next insert goes to the end.
    CapRecord* selectLast() { return selectAt(count() - 1); }
    void deleteCurrent();

    // Where a file's records went, so that a load that cannot finish can be taken back whole.
    struct Taken {
        std::int32_t countBefore = 0;
        std::int32_t count = 0;
        RecordStore::Mark storeBefore;
    };
    // Takes the records of a file read into a collection of their own, as reading them one by one
    // here would place them: the first one in front, the others at the end, in their order; the
    // last record is then current. It changes nothing when it throws std::bad_alloc, so a file
    // is read aside and only a complete one joins.
    Taken takeLoaded(CapCollection&& loaded);
    // Undoes that take; needs no memory. The current position is then the last record.
    void giveBack(const Taken& taken);

    // Frees the bytes that edited and deleted texts left behind; views into texts die.
    void compactTexts() { store_.compactTexts(); }

    // Changes that can be taken back. A record taken out of the collection's order stays in the
    // store, with its texts, until it is put back or let go; its number is all the caller holds.
    class Detached {
    public:
        Detached() = default;
        explicit operator bool() const { return id_ != none; }

    private:
        friend class CapCollection;
        static constexpr std::uint32_t none = 0xFFFFFFFF;
        explicit Detached(std::uint32_t id) : id_(id) {}
        std::uint32_t id_ = none;
    };
    // Takes the record at the position out, as deleteCurrent would, but keeps it; the record
    // before becomes current. None past the ends.
    Detached detachAt(std::int32_t position);
    // Puts a detached record back at the position (0 to count()), current. Throws
    // std::bad_alloc before anything changes.
    CapRecord& attachAt(std::int32_t position, Detached record);
    // A detached record that will not come back is emptied for the next insert. One whose
    // block went with an open taken back is left to that block.
    void release(Detached record) noexcept;
    // The detached record, for what a step taken back holds; null while its block went with an
    // open taken back.
    const CapRecord* detachedRecord(Detached record) const {
        return record && store_.holds(record.id_) ? &store_.record(record.id_) : nullptr;
    }

    // The records an open brought, out of the collection together with the blocks they live
    // in while the open is taken back.
    using TakenBack = RecordStore::Detached;
    // Takes back the open that `taken` describes, which must be the collection's last change
    // still standing: its records leave the order, their blocks leave the store. Throws
    // std::bad_alloc before anything changes. The last record is current afterwards.
    TakenBack takeBack(const Taken& taken);
    // Brings them back as the open placed them; the collection must be as takeBack left it.
    // Needs no memory. The last record is current afterwards.
    void bringBack(const Taken& taken, TakenBack&& records);

    std::int32_t countWithSetNumber(std::int32_t setNumber) const;
    // The k-th record in collection order gets totalNumber k; the current record stays.
    void renumberTotals();

private:
    template <class Key>
    std::optional<LargeVector<Key>> collectKeys(RowPositions positions,
                                                Key (*key)(const CapRecord&)) const;

    LargeVector<std::uint32_t> order_; // the records' numbers in collection order
    std::ptrdiff_t current_ = -1;
    RecordStore store_;
};

class CapCollection::const_iterator {
public:
    using value_type = CapRecord;
    using difference_type = std::ptrdiff_t;

    const_iterator() = default;
    const CapRecord& operator*() const { return store_->record(*id_); }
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
    const_iterator(const RecordStore* store, const std::uint32_t* id) : store_(store), id_(id) {}
    const RecordStore* store_ = nullptr;
    const std::uint32_t* id_ = nullptr;
};

inline CapCollection::const_iterator CapCollection::begin() const {
    return {&store_, order_.data()};
}

inline CapCollection::const_iterator CapCollection::end() const {
    return {&store_, order_.data() + order_.size()};
}

} // namespace dovra
