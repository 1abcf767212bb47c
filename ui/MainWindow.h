// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace dovra {

namespace toolkit {
class Toolkit;
}

// Builds the main window with its menu and controls at their fixed places.
void buildMainWindow(toolkit::Toolkit& toolkit);

// StatusText's text at start: the blanks push "Bereit." onto the second line.
inline constexpr char startupStatusText[] =
    "Programm gestartet.                                                                 Bereit.";

} // namespace dovra
