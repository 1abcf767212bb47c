// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramStatus.h"

#include "Program.h"
#include "UndoCommands.h"
#include "collection/Statistics.h"
#include "ui/StatisticsView.h"
#include "ui/StatusArea.h"

namespace dovra {

void showStatus(Program& program, std::string_view text) {
    showStatus(program.toolkit, text);
}

void enterNoticeMode(Program& program, std::string_view text) {
    // The toolkit returns the colour StatusText had before the notice; leaveNoticeMode hands it
    // back so the text returns to that colour.
    program.savedTextColour = enterNoticeMode(program.toolkit, text);
    program.noticeShown = true;
    // Called after the flag is set, because a shown notice is what keeps the history from being
    // used.
    updateUndoMenu(program);
}

void leaveNoticeMode(Program& program) {
    leaveNoticeMode(program.toolkit, program.savedTextColour);
    program.noticeShown = false;
    updateUndoMenu(program);
}

void refreshStatistics(Program& program) {
    program.previewed = -1; // as every pass over the whole collection leaves it
    showStatistics(program, computeStatistics(program.collection));
}

void showStatistics(Program& program, const StatisticsFigures& figures) {
    program.recordCount = figures.recordCount;
    // The country entry count is always recounted from CountryBox's texts, never taken from the
    // figures passed in.
    program.countryEntryCount =
        countCountryEntries(program.toolkit.entryTexts(Control::CountryBox));
    showStatistics(program.toolkit, figures, program.countryEntryCount);
}

} // namespace dovra
