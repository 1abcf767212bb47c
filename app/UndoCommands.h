// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dovra {

struct Program;

// The menu "Bearbeiten" in the main window, wired to the history.
void setUpUndo(Program& program);
// Greys or enables its entries and says what they would do: there must be a step, and neither
// notice mode nor the edit window may hold the program.
void updateUndoMenu(Program& program);

// Takes the last change back, or brings the last one taken back back again: the list follows
// with the filters as they stand, then the statistics and the record count.
void undoChange(Program& program);
void redoChange(Program& program);

} // namespace dovra
