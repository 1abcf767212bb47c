// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/toolkit/Numbers.h"

#include <string_view>

namespace dovra {

namespace toolkit {
class Toolkit;
}

// Every command reports in StatusText. Texts are given in UTF-8 as the program's sources write
// them.
void showStatus(toolkit::Toolkit& toolkit, std::string_view text);

// A notice the user must acknowledge: StatusText in bold blue, every other control of the main
// window but OkButton disabled, until OkButton leaves notice mode. Gives back StatusText's
// colour from before, for leaving.
ColourRef enterNoticeMode(toolkit::Toolkit& toolkit, std::string_view text);
void leaveNoticeMode(toolkit::Toolkit& toolkit, ColourRef savedTextColour);

} // namespace dovra
