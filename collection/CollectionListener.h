// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <span>

namespace dovra {

// Records next to one another in collection order.
struct PositionRange {
    std::int32_t position = 0;
    std::int32_t count = 0;
    bool operator==(const PositionRange&) const = default;
};

// What hears of every change of a collection, told by the collection itself right after the
// change is made: a view that counts or shows records follows without anyone reporting to it.
// One change is one call, however many records it moves: an open, whose first record goes to
// the front and the others to the end, arrives as one insert of two ranges, so a listener never
// sees a collection that is half changed.
class CollectionListener {
public:
    virtual ~CollectionListener() = default;
    // The records now in `ranges` came in; positions as they are after the change, ascending.
    virtual void recordsInserted(std::span<const PositionRange> ranges) = 0;
    // The records that stood in `ranges` are gone; positions as they were before the change,
    // ascending.
    virtual void recordsRemoved(std::span<const PositionRange> ranges) = 0;
    // The records in the range hold other values than before.
    virtual void recordsChanged(PositionRange range) = 0;
    // Every record may have another totalNumber; nothing else changed.
    virtual void totalNumbersChanged() {}
};

} // namespace dovra
