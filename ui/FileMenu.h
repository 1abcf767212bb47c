// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QAction;
class QMenu;
class QMenuBar;

namespace dovra {

// The window's first menu, "Datei", found by its place, not its title, which may gain a
// mnemonic; null when the bar has none.
QMenu* fileMenuOf(QMenuBar* menuBar);

// Puts the entry at the end of the menu's first group: before its first separator, or last.
void addBeforeSeparator(QMenu* menu, QAction* entry);

} // namespace dovra
