// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "CapRecord.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// The counts of the statistics panel. highestSet and biggestCap never fall below 0;
// biggestCapSet is the setNumber of the first record, in collection order, holding biggestCap,
// and 0 while no record has a capNumber above 0.
struct StatisticsFigures {
    std::int32_t recordCount = 0, highestSet = 0, damagedCount = 0, biggestCap = 0,
                 biggestCapSet = 0;

    bool operator==(const StatisticsFigures&) const = default;
};

// One pass over the collection in its order.
StatisticsFigures computeStatistics(const CapCollection& collection);

// Keeps the figures up while a file is loaded, so the load needs no walk per line. The first
// record of a file goes to the front of the collection and all others to the end; after each
// add the figures equal computeStatistics on the collection as it then stands.
class StatisticsTally {
public:
    explicit StatisticsTally(const StatisticsFigures& start) : figures_(start) {}

    void addAtFront(const CapRecord& record);
    void addAtEnd(const CapRecord& record);
    // The same from a record's three deciding values, for a reader that has them at hand.
    void addAtFront(std::int32_t setNumber, std::int32_t capNumber, bool damaged);
    void addAtEnd(std::int32_t setNumber, std::int32_t capNumber, bool damaged) {
        countCommon(setNumber, damaged);
        // Strict, so among equal caps the first in collection order names the set.
        if (capNumber > figures_.biggestCap) {
            figures_.biggestCap = capNumber;
            figures_.biggestCapSet = setNumber;
        }
    }
    const StatisticsFigures& figures() const { return figures_; }

private:
    void countCommon(std::int32_t setNumber, bool damaged) {
        ++figures_.recordCount;
        if (setNumber > figures_.highestSet) {
            figures_.highestSet = setNumber;
        }
        if (damaged) {
            ++figures_.damagedCount;
        }
    }

    StatisticsFigures figures_;
};

// CountryBox's first entry: while it is selected, no country filter applies.
inline constexpr std::string_view allCountries = "<alle>";
// An entry that stands for no country in particular, so the statistics do not count it.
inline constexpr std::string_view unknownCountry = "[unbekannt]";

// The entries of the country list that name a country: neither allCountries nor unknownCountry.
std::int32_t countCountryEntries(const std::vector<std::string>& entryTexts);

// The five lines of the statistics frame and the three counter labels, in Windows-1252.
struct StatisticsTexts {
    std::array<std::string, 5> lines;
    std::string totalLabel, countryLabel, setLabel;
};

StatisticsTexts statisticsTexts(const StatisticsFigures& figures, std::int32_t countryEntryCount);

} // namespace dovra
