// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapRecord.h"
#include "CollectionListener.h"
#include "LargeArrays.h"
#include "RecordStore.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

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

// The ordered records of the running program. A record never moves in memory, so a reference
// stays valid across inserts and the deletion of other records. The records themselves live in a
// RecordStore: an empty record costs twenty bytes, a text its length and one byte.
//
// Every change that a program makes goes through the operations below that announce it: the
// collection tells its listeners itself, right after the change, so no view can miss one. Only
// a collection being built before anyone listens (a generator, a test) is filled through the
// ...ForBuilding calls, which tell nobody.
class CapCollection {
public:
    class const_iterator;

    CapCollection() = default;
    // The records made in `records`, in the order of their numbers in `order`.
    CapCollection(LargeVector<std::uint32_t> order, RecordStore records);
    CapCollection(CapCollection&&) = default;
    CapCollection& operator=(CapCollection&&) = default;
    CapCollection(const CapCollection&) = delete;
    CapCollection& operator=(const CapCollection&) = delete;

    // A listener hears of every change from now on until it leaves; it must leave before it
    // dies. Subscribing needs memory and may throw std::bad_alloc.
    void subscribe(CollectionListener* listener);
    void unsubscribe(CollectionListener* listener) noexcept;

    std::int32_t count() const { return static_cast<std::int32_t>(order_.size()); }

    // The records in collection order. Inline, as list refreshes, statistics and saves read a
    // million records in a row.
    const_iterator begin() const;
    const_iterator end() const;
    // The record at a position, or null past the ends.
    const CapRecord* recordAt(std::int32_t position) const {
        if (position < 0 || static_cast<std::size_t>(position) >= order_.size()) {
            return nullptr;
        }
        return &store_.record(order_[static_cast<std::size_t>(position)]);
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

    // An empty record at the position (0 to count()), for the caller to fill; announced to
    // nobody. Throws std::bad_alloc before anything changes.
    CapRecord& insertForBuilding(std::int32_t position);
    // The record at the position to be changed, announced to nobody; null past the ends.
    CapRecord* recordForBuilding(std::int32_t position) {
        return const_cast<CapRecord*>(std::as_const(*this).recordAt(position));
    }

    // The record at the position takes the fields; announced as changed. Throws
    // std::bad_alloc before anything changes. False past the ends.
    bool assign(std::int32_t position, const CapFields& fields);

    // Where a file's records went, so that they can be taken back whole.
    struct Taken {
        std::int32_t countBefore = 0;
        std::int32_t count = 0;
        RecordStore::Mark storeBefore;
    };
    // Takes the records of a file read into a collection of their own, as reading them one by one
    // here would place them: the first one in front, the others at the end, in their order. It
    // changes nothing when it throws std::bad_alloc, so a file is read aside and only a complete
    // one joins.
    Taken takeLoaded(CapCollection&& loaded);
    // Undoes that take; needs no memory.
    void giveBack(const Taken& taken);

    // Frees the bytes that edited and deleted texts left behind; views into texts die.
    void compactTexts() { store_.compactTexts(); }

    // Changes that can be taken back. A record taken out of the collection's order stays in the
    // store, with its texts, until it is put back or let go; its number is all the holder has.
    // Move-only, so that a stale copy can never let go of a record that is back in the order.
    class Detached {
    public:
        Detached() = default;
        Detached(Detached&& other) noexcept : id_(std::exchange(other.id_, none)) {}
        Detached& operator=(Detached&& other) noexcept {
            id_ = std::exchange(other.id_, none);
            return *this;
        }
        Detached(const Detached&) = delete;
        Detached& operator=(const Detached&) = delete;
        explicit operator bool() const { return id_ != none; }

    private:
        friend class CapCollection;
        static constexpr std::uint32_t none = 0xFFFFFFFF;
        explicit Detached(std::uint32_t id) : id_(id) {}
        std::uint32_t id_ = none;
    };
    // A new record with the fields, not yet in the order. Throws std::bad_alloc before anything
    // changes.
    Detached makeDetached(const CapFields& fields);
    // Takes the record at the position out but keeps it; announced as removed. None past the
    // ends.
    Detached detachAt(std::int32_t position);
    // Puts a detached record back at the position (0 to count()); announced as inserted. Throws
    // std::bad_alloc before anything changes, the record then still the caller's.
    void attachAt(std::int32_t position, Detached& record);
    // A detached record that will not come back is emptied for the next insert. One whose
    // block went with an open taken back is left to that block.
    void release(Detached& record) noexcept;
    // The detached record, for what a step taken back holds; null while its block went with an
    // open taken back.
    const CapRecord* detachedRecord(const Detached& record) const {
        return record && store_.holds(record.id_) ? &store_.record(record.id_) : nullptr;
    }
    // Takes the record at the position out for good; announced as removed.
    void removeAt(std::int32_t position);

    // The records an open brought, out of the collection together with the blocks they live
    // in while the open is taken back.
    using TakenBack = RecordStore::Detached;
    // Takes back the open that `taken` describes, which must be the collection's last change
    // still standing: its records leave the order, their blocks leave the store. Throws
    // std::bad_alloc before anything changes.
    TakenBack takeBack(const Taken& taken);
    // Brings them back as the open placed them; the collection must be as takeBack left it.
    // Needs no memory.
    void bringBack(const Taken& taken, TakenBack&& records);

    std::int32_t countWithSetNumber(std::int32_t setNumber) const;
    // The k-th record in collection order gets totalNumber k.
    void renumberTotals();

private:
    friend class TotalNumbers; // puts back the numbers a renumbering overwrote, and says so

    template <class Key>
    std::optional<LargeVector<Key>> collectKeys(RowPositions positions,
                                                Key (*key)(const CapRecord&)) const;
    void announceInserted(std::span<const PositionRange> ranges) const;
    void announceRemoved(std::span<const PositionRange> ranges) const;
    void announceChanged(PositionRange range) const;
    void announceTotalNumbers() const;
    // Where an open's records stand: the first at the front, the others behind the records
    // there were before.
    static std::array<PositionRange, 2> openedRanges(const Taken& taken);

    LargeVector<std::uint32_t> order_; // the records' numbers in collection order
    RecordStore store_;
    std::vector<CollectionListener*> listeners_;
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
