// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the desktop shows of the program beyond its windows' contents.

namespace dovra::toolkit {

// The crown cork on every window of the program, at each size the desktop asks for.
void useProgramIcon();

// Lets every control be announced by its accessible name; called before the first window.
void useAccessibleNames();

} // namespace dovra::toolkit
