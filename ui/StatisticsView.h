// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

namespace dovra {

namespace toolkit {
class Toolkit;
}
struct StatisticsFigures;

// Writes the statistics lines and the three counter labels for the figures and the number of
// CountryBox's entries that name a country.
void showStatistics(toolkit::Toolkit& toolkit, const StatisticsFigures& figures,
                    std::int32_t countryEntryCount);

} // namespace dovra
