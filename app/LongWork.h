// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/LongWorkDialog.h"

namespace dovra {

// Thrown out of long work when the user stopped it: the work gives up as it does when memory
// runs out, and what it was writing is never committed.
struct WorkStopped {};

// Moves the long work's bar, and stops the work once the user asked to.
inline void advanceOrStop(LongWorkDialog& work, int percent) {
    if (!work.advance(percent)) {
        throw WorkStopped();
    }
}

} // namespace dovra
