// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

namespace dovra {

class OverviewWindow;
class TradeWindow;
struct Program;

// "Tauschliste vergleichen..." in the overview's tab "Doppelte": a partner's list chosen in the
// open dialog and read whole. A file that is no list leaves a notice in the overview saying
// what it lacks; a list is shown in the trade window, made on first use into `window` and from
// then on a listener of the collection, whose exports go out as the menu's export does.
void compareTradeList(Program& program, OverviewWindow& overview,
                      std::unique_ptr<TradeWindow>& window);

} // namespace dovra
