// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatisticsView.h"

#include "collection/Statistics.h"
#include "ui/toolkit/Toolkit.h"

namespace dovra {

// Hands the figures and country count to statisticsTexts and writes the resulting texts into the
// main window's controls.
void showStatistics(toolkit::Toolkit& tk, const StatisticsFigures& figures,
                    std::int32_t countryEntryCount) {
    const StatisticsTexts texts = statisticsTexts(figures, countryEntryCount);
    static constexpr Control lines[] = {Control::StatisticsLine1, Control::StatisticsLine2,
                                        Control::StatisticsLine3, Control::StatisticsLine4,
                                        Control::StatisticsLine5};
    // The lines go in order into StatisticsLine1 onward; the size of texts.lines decides how many
    // are written.
    for (std::size_t i = 0; i < texts.lines.size(); ++i) {
        tk.setText(lines[i], texts.lines[i]);
    }
    tk.setText(Control::TotalLabel, texts.totalLabel);
    tk.setText(Control::CountryLabel, texts.countryLabel);
    tk.setText(Control::SetLabel, texts.setLabel);
}

} // namespace dovra
