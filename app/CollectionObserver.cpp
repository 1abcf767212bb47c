// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionObserver.h"

#include "Program.h"

namespace dovra {

void reportInserted(Program& program, std::int32_t position, std::int32_t count) {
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

} // namespace dovra
