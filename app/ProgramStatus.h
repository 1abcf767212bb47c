// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string_view>

namespace dovra {

struct Program;
struct StatisticsFigures;

// The status area and the statistics as the commands use them: with the program's own state
// (the colour notice mode returns to, the record and country entry counts) kept up to date.
void showStatus(Program& program, std::string_view text);
void enterNoticeMode(Program& program, std::string_view text);
void leaveNoticeMode(Program& program);

// Recounts the whole collection and CountryBox's entries, keeps the record count and the country
// entry count, and writes the statistics lines and the three counter labels. The last record is
// current afterwards.
void refreshStatistics(Program& program);
// Shows figures counted elsewhere (kept up while a file loads), with the same texts.
void showStatistics(Program& program, const StatisticsFigures& figures);

} // namespace dovra
