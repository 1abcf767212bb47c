// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionObserver.h"

#include "Program.h"

namespace dovra {

void reportInserted(Program& program, std::int32_t position, std::int32_t count) {
    // Nothing is reported without an observer or for a count of zero.
    if (program.observer && count > 0) {
        program.observer->recordsInserted(position, count);
    }
}

void reportRemoved(Program& program, std::int32_t position, std::int32_t count) {
    if (program.observer && count > 0) {
        program.observer->recordsRemoved(position, count);
    }
}

void reportChanged(Program& program, std::int32_t position) {
    if (program.observer) {
        program.observer->recordChanged(position);
    }
}

void reportOpened(Program& program, const CapCollection::Taken& opened) {
    // For example, with 10 records before and 5 opened: 1 is inserted at 0, then 4 at 11, since
    // the first insertion already shifted the old records by one.
    reportInserted(program, 0, 1);
    reportInserted(program, opened.countBefore + 1, opened.count - 1);
}

void reportOpenTakenBack(Program& program, const CapCollection::Taken& opened) {
    reportRemoved(program, 0, 1);
    // After the front record is removed, the rest start at countBefore, for example 4 at 10. An
    // open of a single record reports only the front removal.
    reportRemoved(program, opened.countBefore, opened.count - 1);
}

} // namespace dovra
