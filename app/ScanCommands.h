// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dovra {

struct Program;

// "Scan einlesen..." (Ctrl+I) in the menu "Datei": a scanned tray of caps cut into one picture
// per cap, which become new records, the first pictures of the rows the list shows, or their
// backs.
void setUpScan(Program& program);
void importScan(Program& program);
// Usable exactly when the program is free for a command.
void updateScanMenu(Program& program);

} // namespace dovra
