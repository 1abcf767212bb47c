// SPDX-License-Identifier: GPL-3.0-or-later
#include "PositionGroups.h"

#include "OverviewRules.h"

#include <algorithm>

namespace dovra {

// The slot count starts at 16 and only ever doubles, so it stays a power of two. slotOf's mask and
// the probe wrap-around depend on that.
PositionGroups::PositionGroups(KeyWriter writeKey) : writeKey_(writeKey), slots_(16, 0) {}

void PositionGroups::clear() {
    groupOf_.clear();
    groups_.clear();
    free_.clear();
    slots_.assign(16, 0);
    keys_.clear();
    unusedKeyBytes_ = 0;
}

void PositionGroups::build(const CapCollection& collection) {
    clear();
    groupOf_.reserve(static_cast<std::size_t>(collection.count()));
    inserted(collection, 0, collection.count());
}

void PositionGroups::inserted(const CapCollection& collection, std::int32_t position,
                              std::int32_t count) {
    if (count <= 0) {
        return;
    }
    // Firsts are shifted before groupOf_ grows, so shiftFirsts sees the old size. An append at the
    // old end then skips the walk, and join's std::min compares against firsts that are already
    // shifted.
    shiftFirsts(position, count);
    groupOf_.insert(groupOf_.begin() + position, static_cast<std::size_t>(count), Id{0});
    for (std::int32_t p = position; p < position + count; ++p) {
        join(collection, p);
    }
}

void PositionGroups::removed(std::int32_t position, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    // Every record leaves first. Then each surviving group whose first fell in the range is marked
    // -1. A group gets marked at most once, because its first equals only one p.
    for (std::int32_t p = position; p < position + count; ++p) {
        leave(p);
    }
    std::size_t missing = 0; // groups that live on without their first record
    for (std::int32_t p = position; p < position + count; ++p) {
        Group& group = groups_[groupOf_[static_cast<std::size_t>(p)]];
        if (group.size > 0 && group.first == p) {
            group.first = -1;
            ++missing;
        }
    }
    groupOf_.erase(groupOf_.begin() + position, groupOf_.begin() + position + count);
    shiftFirsts(position, -count);
    // Each marked group's new first must lie at or behind position once the range is erased. For
    // example, a group at 2, 5, 9 with [1, 3) removed finds its new first at 3.
    findFirsts(position, missing);
}

void PositionGroups::shiftFirsts(std::int32_t position, std::int32_t by) {
    // An add usually lands behind the last record: then no group starts behind it, and a walk
    // over every group (a million at a million distinct caps) would find nothing to move.
    if (static_cast<std::size_t>(position) >= groupOf_.size()) {
        return;
    }
    for (Group& group : groups_) {
        if (group.size > 0 && group.first >= position) {
            group.first += by;
        }
    }
}

void PositionGroups::changed(const CapCollection& collection, std::int32_t position) {
    // If leave drops the group, Group{} resets its size to 0 and the test fails. The search starts
    // at position + 1 because this record has not rejoined yet; join's std::min restores it if it
    // comes back.
    Group& was = groups_[groupOf_[static_cast<std::size_t>(position)]];
    leave(position);
    if (was.size > 0 && was.first == position) {
        was.first = -1;
        findFirsts(position + 1, 1);
    }
    join(collection, position);
}

void PositionGroups::join(const CapCollection& collection, std::int32_t position) {
    writeKey_(*collection.recordAt(position), key_);
    const std::uint64_t hash = hashBytes(key_);
    // The table is at most half full, so the probe always ends at an empty slot. The tag filters
    // out most other groups before groups_ or keys_ are touched.
    for (std::size_t slot = slotOf(hash);; slot = (slot + 1) & (slots_.size() - 1)) {
        const Slot entry = slots_[slot];
        if (entry == 0) {
            groupOf_[static_cast<std::size_t>(position)] = newGroup(hash, position);
            return;
        }
        if (!sameTag(entry, hash)) {
            continue;
        }
        Group& group = groups_[idIn(entry)];
        if (group.hash == hash &&
            std::string_view(keys_.data() + group.keyAt, group.keyLength) == key_) {
            ++group.size;
            group.first = std::min(group.first, position);
            groupOf_[static_cast<std::size_t>(position)] = idIn(entry);
            return;
        }
    }
}

void PositionGroups::leave(std::int32_t position) {
    const Id id = groupOf_[static_cast<std::size_t>(position)];
    if (--groups_[id].size == 0) {
        dropGroup(id);
    }
}

void PositionGroups::findFirsts(std::int32_t from, std::size_t missing) {
    // The walk stops as soon as every marked group has its first. Each one gets its lowest
    // position at or behind from.
    for (std::size_t p = static_cast<std::size_t>(from); missing > 0 && p < groupOf_.size(); ++p) {
        Group& group = groups_[groupOf_[p]];
        if (group.first < 0) {
            group.first = static_cast<std::int32_t>(p);
            --missing;
        }
    }
}

PositionGroups::Id PositionGroups::newGroup(std::uint64_t hash, std::int32_t first) {
    // Growing before placing keeps the table at most half full. With 16 slots holding 8 groups, a
    // ninth gives 18 > 16, and the table grows to 32.
    if (2 * (groupCount() + 1) > slots_.size()) {
        growTable();
    }
    const Group group{hash, keys_.size(), key_.size(), 1, first};
    keys_.insert(keys_.end(), key_.begin(), key_.end());
    Id id = 0;
    if (!free_.empty()) {
        id = free_.back();
        free_.pop_back();
        groups_[id] = group;
    } else {
        id = static_cast<Id>(groups_.size());
        groups_.push_back(group);
    }
    place(id);
    return id;
}

void PositionGroups::dropGroup(Id id) {
    const std::size_t mask = slots_.size() - 1;
    // The group's own slot is found by probing from its home. slotFor is unique per id because it
    // holds id + 1.
    std::size_t hole = slotOf(groups_[id].hash);
    while (slots_[hole] != slotFor(id)) {
        hole = (hole + 1) & mask;
    }
    // Backward shift: each entry behind the hole that may live in it moves up, so that no probe
    // for a key behind the hole stops short at it.
    for (std::size_t next = (hole + 1) & mask; slots_[next] != 0; next = (next + 1) & mask) {
        const std::size_t home = slotOf(groups_[idIn(slots_[next])].hash);
        // The entry may move to the hole unless its home lies cyclically in (hole, next].
        const bool homeBetween =
            hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
        if (!homeBetween) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = 0;
    // The key's bytes stay in keys_ until they are compacted. Compaction waits until more than
    // 4096 bytes and over half of keys_ are unused, so its cost spreads over many drops.
    unusedKeyBytes_ += groups_[id].keyLength;
    groups_[id] = Group{};
    free_.push_back(id);
    if (unusedKeyBytes_ > 4096 && 2 * unusedKeyBytes_ > keys_.size()) {
        compactKeys();
    }
}

void PositionGroups::compactKeys() {
    LargeVector<char> kept;
    kept.reserve(keys_.size() - unusedKeyBytes_);
    // Live keys are copied in id order, and each group's keyAt points into the new buffer.
    for (Group& group : groups_) {
        if (group.size > 0) {
            const std::size_t at = kept.size();
            kept.insert(kept.end(), keys_.begin() + static_cast<std::ptrdiff_t>(group.keyAt),
                        keys_.begin() + static_cast<std::ptrdiff_t>(group.keyAt + group.keyLength));
            group.keyAt = at;
        }
    }
    keys_ = std::move(kept);
    unusedKeyBytes_ = 0;
}

void PositionGroups::growTable() {
    // Every live group is placed again from its stored hash, so no key needs to be rebuilt or
    // hashed again.
    slots_.assign(slots_.size() * 2, 0);
    for (Id id = 0; id < groups_.size(); ++id) {
        if (groups_[id].size > 0) {
            place(id);
        }
    }
}

void PositionGroups::place(Id id) {
    std::size_t slot = slotOf(groups_[id].hash);
    // The caller keeps the table at most half full, so an empty slot always exists.
    while (slots_[slot] != 0) {
        slot = (slot + 1) & (slots_.size() - 1);
    }
    slots_[slot] = slotFor(id);
}

} // namespace dovra
