// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "CapRecord.h"
#include "LargeArrays.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dovra {

// The records of a collection grouped by a key, kept up while records come, go and change.
// A group knows how many records it holds and the position of the first of them; which group
// each position belongs to is kept position by position. A change costs making and hashing the
// changed record's key, and where positions shift, a pass over the groups and a move of the
// positions behind the change.
//
// Keys are told apart exactly: each group keeps a copy of its key, and a record joins it only
// when its own key has the same bytes. Comparing with a copy rather than with the group's first
// record keeps the comparison in memory the grouping uses all the time: the first records of
// many groups lie all over the collection, and reaching each costs several cache misses.
//
// Memory: four bytes per record, and per group thirty-two bytes, its key's bytes and sixteen to
// thirty-two bytes of table.
class PositionGroups {
public:
    // Writes the record's key into `key`, replacing what it held: bytes that are equal exactly
    // when the records fall into the same group.
    using KeyWriter = void (*)(const CapRecord& record, std::string& key);
    using Id = std::uint32_t;

    explicit PositionGroups(KeyWriter writeKey);

    // Forgets everything and groups the collection as it stands.
    void build(const CapCollection& collection);
    // The records now at [position, position + count) came in there. The collection must
    // stand as these calls say, each describing a change it has already made.
    void inserted(const CapCollection& collection, std::int32_t position, std::int32_t count);
    // The records that stood at [position, position + count) are gone.
    void removed(std::int32_t position, std::int32_t count);
    // The record at the position holds other values than before.
    void changed(const CapCollection& collection, std::int32_t position);

    std::int32_t recordCount() const { return static_cast<std::int32_t>(groupOf_.size()); }
    // Each position's group, in collection order.
    std::span<const Id> groupsByPosition() const { return {groupOf_.data(), groupOf_.size()}; }
    // Ids lie below this; an id whose group holds no record is unused.
    Id idLimit() const { return static_cast<Id>(groups_.size()); }
    std::int32_t size(Id id) const { return groups_[id].size; }
    std::int32_t first(Id id) const { return groups_[id].first; }
    std::size_t groupCount() const { return groups_.size() - free_.size(); }

private:
    struct Group {
        std::uint64_t hash = 0;
        std::size_t keyAt = 0; // in keys_
        std::size_t keyLength = 0;
        std::int32_t size = 0; // 0: unused
        std::int32_t first = -1;
    };

    void clear();
    // Puts the record at the position into its group, made when there is none yet.
    void join(const CapCollection& collection, std::int32_t position);
    // Takes one record out of its group, which goes when it is left empty.
    void leave(std::int32_t position);
    // Sets the first of each group whose first is -1 from the positions at and behind `from`.
    void findFirsts(std::int32_t from, std::size_t missing);
    // Moves the first position of every group that starts at or behind `position` by `by`.
    void shiftFirsts(std::int32_t position, std::int32_t by);
    Id newGroup(std::uint64_t hash, std::int32_t first);
    void dropGroup(Id id);
    // A slot holds the group's id + 1 in its low half, 0 when empty, and the high half of the
    // group's hash in its high half: most probes past other groups then stay in the table.
    using Slot = std::uint64_t;
    static constexpr Slot tagBits = 0xFFFFFFFF00000000ull;
    std::size_t slotOf(std::uint64_t hash) const { return hash & (slots_.size() - 1); }
    Slot slotFor(Id id) const { return (groups_[id].hash & tagBits) | (Slot{id} + 1); }
    static Id idIn(Slot slot) { return static_cast<Id>(slot & ~tagBits) - 1; }
    static bool sameTag(Slot slot, std::uint64_t hash) { return ((slot ^ hash) & tagBits) == 0; }
    void place(Id id);
    void growTable();
    void compactKeys();

    KeyWriter writeKey_;
    std::string key_;                // the key in hand, reused
    LargeVector<Id> groupOf_;        // by position
    LargeVector<Group> groups_;      // by id
    std::vector<Id> free_;           // ids of unused groups
    LargeVector<Slot> slots_;        // open addressing with linear probes, at most half full
    LargeVector<char> keys_;         // every group's key, one after another
    std::size_t unusedKeyBytes_ = 0; // of groups gone
};

} // namespace dovra
