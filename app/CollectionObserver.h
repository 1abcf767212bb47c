// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapCollection.h"

#include <cstdint>

namespace dovra {

struct Program;

// A view that shows more of the collection than the list (the overview) hears of each change
// right after it is made, before the loop takes the next event: positions are those of the
// collection just after the change.
class CollectionObserver {
public:
    virtual ~CollectionObserver() = default;
    virtual void recordsInserted(std::int32_t position, std::int32_t count) = 0;
    virtual void recordsRemoved(std::int32_t position, std::int32_t count) = 0;
    virtual void recordChanged(std::int32_t position) = 0;
};

// Tell the program's observer, if there is one.
void reportInserted(Program& program, std::int32_t position, std::int32_t count);
void reportRemoved(Program& program, std::int32_t position, std::int32_t count);
void reportChanged(Program& program, std::int32_t position);
// The records of an open, brought in or taken back: its first record stands at the front, the
// others behind the records there were before.
void reportOpened(Program& program, const CapCollection::Taken& opened);
void reportOpenTakenBack(Program& program, const CapCollection::Taken& opened);

} // namespace dovra
