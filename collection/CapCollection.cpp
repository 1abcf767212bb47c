// SPDX-License-Identifier: GPL-3.0-or-later
#include "CapCollection.h"

#include <algorithm>
#include <iterator>
#include <new>

namespace dovra {

CapCollection::CapCollection(LargeVector<std::uint32_t> order, RecordStore records)
    : order_(std::move(order)), store_(std::move(records)) {}

void CapCollection::subscribe(CollectionListener* listener) {
    listeners_.push_back(listener);
}

void CapCollection::unsubscribe(CollectionListener* listener) noexcept {
    std::erase(listeners_, listener);
}

void CapCollection::announceInserted(std::span<const PositionRange> ranges) const {
    for (CollectionListener* listener : listeners_) {
        listener->recordsInserted(ranges);
    }
}

void CapCollection::announceRemoved(std::span<const PositionRange> ranges) const {
    for (CollectionListener* listener : listeners_) {
        listener->recordsRemoved(ranges);
    }
}

void CapCollection::announceChanged(PositionRange range) const {
    for (CollectionListener* listener : listeners_) {
        listener->recordsChanged(range);
    }
}

void CapCollection::announceTotalNumbers() const {
    for (CollectionListener* listener : listeners_) {
        listener->totalNumbersChanged();
    }
}

// Builds the two rows a take of loaded records opens: the loaded first record sits at position 0,
// and the rest follow the records already here. For example, with countBefore 5 and count 3, the
// ranges are {0,1} and {6,2}, and the old rows move to positions 1 through 5.
std::array<PositionRange, 2> CapCollection::openedRanges(const Taken& taken) {
    return {PositionRange{0, 1}, PositionRange{taken.countBefore + 1, taken.count - 1}};
}

// Makes room in the order before the store makes a record, so a failed allocation leaves no record
// behind. No listener is told here; the caller builds the record and then announces it.
CapRecord& CapCollection::insertForBuilding(std::int32_t position) {
    roomForOneMore(order_); // so that no record is made for nothing
    const std::uint32_t id = store_.newRecord();
    order_.insert(order_.begin() + position, id);
    return store_.record(id);
}

bool CapCollection::assign(std::int32_t position, const CapFields& fields) {
    // A null record means there is nothing at that position to build, and the collection stays
    // unchanged.
    CapRecord* record = recordForBuilding(position);
    if (!record) {
        return false;
    }
    record->assign(fields);
    announceChanged({position, 1});
    return true;
}

CapCollection::Detached CapCollection::makeDetached(const CapFields& fields) {
    const std::uint32_t id = store_.newRecord();
    // If filling the new record runs out of memory, the record is handed back to the store before
    // the exception goes on, so it is not lost.
    try {
        store_.record(id).assign(fields);
    } catch (const std::bad_alloc&) {
        Detached made(id);
        release(made);
        throw;
    }
    return Detached(id);
}

void CapCollection::removeAt(std::int32_t position) {
    if (position < 0 || position >= count()) {
        return;
    }
    // The store gets its room before the order loses the number, so nothing can throw once the
    // collection has changed.
    store_.makeRoomToFree();
    const std::uint32_t id = order_[static_cast<std::size_t>(position)];
    order_.erase(order_.begin() + position);
    store_.free(id); // the empty record waits for the next insert
    const PositionRange removed{position, 1};
    announceRemoved({&removed, 1});
}

CapCollection::Taken CapCollection::takeLoaded(CapCollection&& loaded) {
    // countBefore and the store's mark let giveBack and takeBack put the collection back as it was
    // before this take.
    Taken taken{count(), loaded.count(), store_.mark()};
    if (loaded.order_.empty()) {
        return taken;
    }
    // A loaded order with room for these records too takes them in: its numbers need not all
    // be copied into fresh memory.
    const bool intoLoadedOrder = loaded.order_.capacity() - loaded.order_.size() >= order_.size();
    if (!store_.empty() && !intoLoadedOrder) {
        order_.reserve(order_.size() + loaded.order_.size());
    }
    store_.makeRoomToTake(loaded.store_);
    // Nothing below allocates, so nothing below can fail half done. The loaded blocks go behind
    // these, so their records' numbers move by the blocks already here.
    const std::uint32_t moved = store_.numbersMoveBy();
    // In both branches below, the loaded first record goes to the front and the other loaded
    // records go after the existing ones. For example, [a,b,c] taking [x,y,z] gives
    // [x',a,b,c,y',z'], where each loaded number is moved by the blocks already here.
    if (store_.empty()) {
        order_.swap(loaded.order_); // the same numbers in the same order, no copy
    } else if (intoLoadedOrder) {
        for (std::uint32_t& id : loaded.order_) {
            id += moved;
        }
        loaded.order_.insert(loaded.order_.begin() + 1, order_.begin(), order_.end());
        order_.swap(loaded.order_);
    } else {
        // The reserve above guarantees that this insert and the push_backs after it do not
        // allocate.
        order_.insert(order_.begin(), loaded.order_.front() + moved);
        for (auto id = loaded.order_.begin() + 1; id != loaded.order_.end(); ++id) {
            order_.push_back(*id + moved);
        }
    }
    store_.take(std::move(loaded.store_));
    loaded = CapCollection();
    taken.count = count() - taken.countBefore;
    announceInserted(openedRanges(taken));
    return taken;
}

void CapCollection::giveBack(const Taken& taken) {
    if (taken.count == 0) {
        return;
    }
    // This undoes takeLoaded's layout. For example, [x',a,b,c,y',z'] loses x' and is cut to
    // countBefore 3, which gives [a,b,c]; the store then drops everything made since the mark.
    order_.erase(order_.begin());
    order_.resize(static_cast<std::size_t>(taken.countBefore));
    store_.giveBack(taken.storeBefore);
    announceRemoved(openedRanges(taken));
}

CapCollection::Detached CapCollection::detachAt(std::int32_t position) {
    // Positions out of range return an empty handle. A detached record leaves the order but stays
    // in the store until attachAt or release.
    if (position < 0 || position >= count()) {
        return {};
    }
    const auto at = static_cast<std::size_t>(position);
    const std::uint32_t id = order_[at];
    order_.erase(order_.begin() + position);
    const PositionRange removed{position, 1};
    announceRemoved({&removed, 1});
    return Detached(id);
}

void CapCollection::attachAt(std::int32_t position, Detached& record) {
    // Room is made before the handle gives up its number, so if this throws, the record stays with
    // the caller's handle. The position is not checked here.
    roomForOneMore(order_);
    order_.insert(order_.begin() + position, std::exchange(record.id_, Detached::none));
    const PositionRange inserted{position, 1};
    announceInserted({&inserted, 1});
}

void CapCollection::release(Detached& record) noexcept {
    // An empty handle, or a number this store does not hold, is only cleared.
    if (!record || !store_.holds(record.id_)) {
        record.id_ = Detached::none;
        return;
    }
    try {
        store_.makeRoomToFree();
        store_.free(std::exchange(record.id_, Detached::none));
    } catch (const std::bad_alloc&) {
        // Then it is never handed out again; the program goes on without its sixteen bytes.
    }
}

CapCollection::TakenBack CapCollection::takeBack(const Taken& taken) {
    // The records go out of the store first; the order is then put back the same way giveBack does
    // it.
    TakenBack records = store_.detachSince(taken.storeBefore);
    if (taken.count > 0) {
        order_.erase(order_.begin()); // its first record went to the front, the others to the end
        order_.resize(static_cast<std::size_t>(taken.countBefore));
        announceRemoved(openedRanges(taken));
    }
    return records;
}

void CapCollection::bringBack(const Taken& taken, TakenBack&& records) {
    store_.attach(std::move(records));
    if (taken.count > 0) {
        // The open's records are the first ones its blocks handed out, in its order: numbered
        // from the first of its blocks on, slot after slot.
        const auto first = static_cast<std::uint32_t>(taken.storeBefore.blocks);
        // A record number is its block shifted by slotBits, joined with its slot. With a block
        // capacity of C, k = C+2 lands in block first+1, slot 2.
        const auto idOf = [first](std::int32_t k) {
            const auto index = static_cast<std::uint32_t>(k);
            return (first + index / RecordBlock::capacity) << RecordStore::slotBits |
                   index % RecordBlock::capacity;
        };
        // This rebuilds the layout of openedRanges: record 0 goes to the front, and records 1
        // through count-1 are appended.
        order_.insert(order_.begin(), idOf(0));
        for (std::int32_t k = 1; k < taken.count; ++k) {
            order_.push_back(idOf(k));
        }
        announceInserted(openedRanges(taken));
    }
}

// A linear scan over every record in order. It returns 0 when no record has that set number.
std::int32_t CapCollection::countWithSetNumber(std::int32_t setNumber) const {
    std::int32_t found = 0;
    for (const CapRecord& record : *this) {
        if (record.setNumber() == setNumber) {
            ++found;
        }
    }
    return found;
}

bool CapCollection::forEachAt(RowPositions positions, const RecordVisit& visit) const {
    const std::size_t n = positions.size();
    // A position's number, its record and its texts lie in three places, none of them near the
    // one before: each is asked for some rows before it is read.
    constexpr std::size_t numbersAhead = 24;
    constexpr std::size_t recordsAhead = 16;
    constexpr std::size_t textsAhead = 8;
    // Prefetches are only hints, so the order lookup checks its range, and a position without a
    // record gets no text prefetch. The visit itself may receive null.
    for (std::size_t i = 0; i < n; ++i) {
        if (i + numbersAhead < n) {
            const std::int32_t ahead = positions[i + numbersAhead];
            if (ahead >= 0 && static_cast<std::size_t>(ahead) < order_.size()) {
                __builtin_prefetch(order_.data() + ahead);
            }
        }
        if (i + recordsAhead < n) {
            __builtin_prefetch(recordAt(positions[i + recordsAhead]));
        }
        if (i + textsAhead < n) {
            if (const CapRecord* ahead = recordAt(positions[i + textsAhead])) {
                ahead->prefetchTexts();
            }
        }
        // Stops at the first visit that returns false and reports that the walk did not finish.
        if (!visit(recordAt(positions[i]))) {
            return false;
        }
    }
    return true;
}

template <class Key>
std::optional<LargeVector<Key>> CapCollection::collectKeys(RowPositions positions,
                                                           Key (*key)(const CapRecord&)) const {
    LargeVector<Key> keys;
    keys.reserve(positions.size());
    // The visit refuses null records, so one position without a record makes the whole result
    // nullopt instead of a shorter list of keys.
    const bool whole = forEachAt(positions, [&](const CapRecord* record) {
        if (record) {
            keys.push_back(key(*record));
        }
        return record != nullptr;
    });
    if (!whole) {
        return std::nullopt;
    }
    return keys;
}

std::optional<LargeVector<std::int32_t>> CapCollection::keysAt(RowPositions positions,
                                                               NumberKey key) const {
    return collectKeys(positions, key);
}

std::optional<LargeVector<std::string_view>> CapCollection::keysAt(RowPositions positions,
                                                                   TextKey key) const {
    return collectKeys(positions, key);
}

void CapCollection::renumberTotals() {
    // Total numbers run from 1 to count in the current order, and listeners are told once at the
    // end.
    std::int32_t number = 0;
    for (const std::uint32_t id : order_) {
        store_.record(id).setTotalNumber(++number);
    }
    announceTotalNumbers();
}

} // namespace dovra
