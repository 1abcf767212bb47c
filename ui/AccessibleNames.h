// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dovra {

namespace toolkit {
class Toolkit;
}

// What a screen reader announces for each control: a field by its caption, a text that shows
// a figure by what the figure counts, never by the value the control holds at the moment.
void nameMainWindowControls(toolkit::Toolkit& toolkit);
// The edit window has no captions of its own, so its fields borrow the main form's.
void nameEditWindowControls(toolkit::Toolkit& toolkit);

} // namespace dovra
