// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/Statistics.h"

#include <array>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace dovra {

// Found by GoogleTest next to the type, so failures show the figures by name.
void PrintTo(const StatisticsFigures& f, std::ostream* os) {
    *os << "{records " << f.recordCount << ", highest set " << f.highestSet << ", damaged "
        << f.damagedCount << ", biggest cap " << f.biggestCap << " in set " << f.biggestCapSet
        << "}";
}

namespace {

// Carries only the three fields the statistics figures are checked against; every other field of
// CapFields keeps its default, so in these cases no record has a country.
struct Cap {
    std::int32_t setNumber;
    std::int32_t capNumber;
    std::string damage;
};

// Copies set, cap and damage into a fresh CapFields, which is what insertForBuilding's record
// takes through assign.
CapFields recordOf(const Cap& cap) {
    CapFields r;
    r.setNumber = cap.setNumber;
    r.capNumber = cap.capNumber;
    r.damage = cap.damage;
    return r;
}

// Each cap is inserted at index count(), which appends, so collection order equals vector order;
// the tie cases depend on exactly that order.
CapCollection collectionOf(const std::vector<Cap>& caps) {
    CapCollection collection;
    for (const Cap& cap : caps) {
        collection.insertForBuilding(collection.count()).assign(recordOf(cap));
    }
    return collection;
}

// Brace initialisation is positional, so the arguments must stay in the member order of
// StatisticsFigures: records, highest set, damaged, biggest cap, then the set holding that cap.
StatisticsFigures figures(std::int32_t records, std::int32_t highestSet, std::int32_t damaged,
                          std::int32_t biggestCap, std::int32_t biggestCapSet) {
    return {records, highestSet, damaged, biggestCap, biggestCapSet};
}

// The figures and every text they make, for the worked example and for nothing at all.
TEST(Statistics, FiguresAndTexts) {
    // One row per scenario: the caps to build, the country list entries handed to
    // countCountryEntries, the expected figures, and the eight texts in the order the loop below
    // collects them.
    const struct {
        const char* what;
        std::vector<Cap> caps;
        std::vector<std::string> countryEntries;
        StatisticsFigures figures;
        std::array<const char*, 8> texts; // five lines, then total, country and set labels
    } cases[] = {
        {"the worked example",
         {{1, 1, ""}, {1, 2, "Kratzer"}, {2, 2, ""}},
         {"<alle>", "Belgien", "Deutschland"},
         figures(3, 2, 1, 2, 1),
         {"Gesamtanzahl: 3", "Anzahl L\xE4nder: 2", "Anzahl S\xE4tze: 2",
          "Anzahl Besch\xE4"
          "digte: 1",
          "Gr\xF6\xDF"
          "ter Satz: (1) Kronkorken: 2",
          "Gesamt: 3", "L\xE4nder: 2", "S\xE4tze: 2"}},
        {"an empty collection",
         {},
         {"<alle>"},
         figures(0, 0, 0, 0, 0),
         {"Gesamtanzahl: 0", "Anzahl L\xE4nder: 0", "Anzahl S\xE4tze: 0",
          "Anzahl Besch\xE4"
          "digte: 0",
          "Gr\xF6\xDF"
          "ter Satz: (0) Kronkorken: 0",
          "Gesamt: 0", "L\xE4nder: 0", "S\xE4tze: 0"}},
    };
    // Worked example traced: three records; highest set 2; one damaged ("Kratzer"); cap 2 is first
    // reached in set 1, and the later 2 in set 2 is a tie, so it does not take over, giving (2,
    // 1).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Const on purpose, so computeStatistics is shown to work on a collection it cannot
        // change.
        const CapCollection collection = collectionOf(c.caps);
        const StatisticsFigures f = computeStatistics(collection);
        EXPECT_EQ(f, c.figures);

        // The country count comes only from the entry list, never from the collection: "<alle>" is
        // left out, so the worked example gives 2 and the empty case 0.
        const StatisticsTexts texts = statisticsTexts(f, countCountryEntries(c.countryEntries));
        // Gathers the five lines and three labels into one array, so a single loop can compare
        // them and report the failing index.
        const std::array<std::string, 8> shown = {
            texts.lines[0], texts.lines[1],   texts.lines[2],     texts.lines[3],
            texts.lines[4], texts.totalLabel, texts.countryLabel, texts.setLabel};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i], c.texts[i]) << "text " << i;
        }
    }
}

// Traced cases: sets 3 and 5 give 5 sets, because the figure is the highest set number, not a
// count of distinct sets; sets at or below 0 give 0; a cap at or below 0 never becomes the
// biggest, leaving 0 in set 0.
TEST(Statistics, Figures) {
    const struct {
        const char* what;
        std::vector<Cap> caps;
        StatisticsFigures expected;
    } cases[] = {
        {"sets 3 and 5 only: five sets",
         {{3, 1, ""}, {5, 1, ""}, {3, 2, ""}},
         figures(3, 5, 0, 2, 3)},
        {"negative and zero sets give 0",
         {{-4, 1, ""}, {0, 2, ""}, {-1, 3, ""}},
         figures(3, 0, 0, 3, -1)},
        {"negative and zero caps give 0 and set 0",
         {{7, 0, ""}, {8, -3, ""}},
         figures(2, 8, 0, 0, 0)},
        {"a tie goes to the first in collection order",
         {{4, 9, ""}, {6, 9, ""}, {2, 1, ""}},
         figures(3, 6, 0, 9, 4)},
        {"a later bigger cap takes over",
         {{4, 9, ""}, {6, 10, ""}, {2, 10, ""}},
         figures(3, 6, 0, 10, 6)},
        {"a negative set can hold the biggest cap",
         {{-4, 3, ""}, {1, 2, ""}},
         figures(2, 1, 0, 3, -4)},
        {"damage of blanks or a line break counts",
         {{1, 1, " "}, {1, 1, "\r\n"}, {1, 1, ""}},
         figures(3, 1, 2, 1, 1)},
    };
    // Each case builds a fresh collection, so no figure carries over from an earlier row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CapCollection collection = collectionOf(c.caps);
        EXPECT_EQ(computeStatistics(collection), c.expected);
    }
}

// The set number is printed with its sign, as the figures hold it: -4 shows as "(-4)".
TEST(Statistics, NegativeSetInTheTexts) {
    const StatisticsTexts texts = statisticsTexts(figures(2, 1, 0, 3, -4), 0);
    EXPECT_EQ(texts.lines[4], "Gr\xF6\xDF"
                              "ter Satz: (-4) Kronkorken: 3");
}

// Counts entries as handed in, with no case folding, no trimming of blanks and no merging of
// duplicates.
TEST(Statistics, CountryEntries) {
    // An empty list and a list of nothing but the two placeholders both count 0.
    EXPECT_EQ(countCountryEntries({}), 0);
    EXPECT_EQ(countCountryEntries({"<alle>", "[unbekannt]"}), 0);
    // Entries, not distinct countries; the empty text of a record without country counts, and
    // only the exact bytes of the two placeholders are left out.
    EXPECT_EQ(countCountryEntries({"<alle>", "Belgien", "", "[unbekannt]", "<alle>", "<ALLE>",
                                   " [unbekannt]", "Belgien"}),
              5);
}

// A file's first record goes to the front, the others to the end; the tally must follow the
// walk's rule for the biggest cap in both places, ties included.
TEST(StatisticsTally, FollowsTheWalkAtFrontAndEnd) {
    // Each row starts from a collection, adds one record at the front or the end, and checks the
    // running tally against a fresh walk over the result.
    const struct {
        const char* what;
        std::vector<Cap> start;
        Cap added;
        bool atFront;
    } cases[] = {
        {"a tie at the front takes over", {{4, 9, ""}}, {6, 9, ""}, true},
        {"a tie at the end does not", {{4, 9, ""}}, {6, 9, ""}, false},
        {"a cap of 0 at the front names no set", {{4, -2, ""}}, {6, 0, ""}, true},
        {"a smaller cap at the front changes nothing", {{4, 9, "x"}}, {6, 3, "x"}, true},
        {"a bigger cap at the end takes over", {{4, 9, ""}}, {-6, 10, ""}, false},
        {"into an empty collection at the front", {}, {-6, 1, " "}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CapCollection collection = collectionOf(c.start);
        StatisticsTally tally(computeStatistics(collection));
        // Index 0 puts the record before all others; count() appends it. The record is filled
        // before the tally sees it.
        CapRecord& added = collection.insertForBuilding(c.atFront ? 0 : collection.count());
        added.assign(recordOf(c.added));
        if (c.atFront) {
            tally.addAtFront(added);
        } else {
            tally.addAtEnd(added);
        }
        EXPECT_EQ(tally.figures(), computeStatistics(collection));
    }
}

// Fifty fixed seeds keep every run repeatable, so a failure shows the seed and step that reproduce
// it.
TEST(StatisticsTally, EqualsComputeStatisticsAfterRandomInsertions) {
    for (unsigned seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Small ranges, so ties and values at or below 0 are frequent.
        auto draw = [&](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(random);
        };
        auto randomCap = [&]() {
            // The empty damage text appears twice, so about two draws in five give an undamaged
            // cap; blanks and a line break count as damage.
            const char* damages[] = {"", "", " ", "\r\n", "Rost"};
            return Cap{draw(-3, 6), draw(-3, 6), damages[draw(0, 4)]};
        };
        std::vector<Cap> start;
        // Draws 0 to 5 starting caps, so some seeds begin from an empty collection.
        for (int i = draw(0, 5); i > 0; --i) {
            start.push_back(randomCap());
        }
        CapCollection collection = collectionOf(start);
        StatisticsTally tally(computeStatistics(collection));
        for (int step = 0; step < 30; ++step) {
            const CapFields fields = recordOf(randomCap());
            // About one insertion in three goes to the front.
            const bool atFront = draw(0, 2) == 0;
            CapRecord& added = collection.insertForBuilding(atFront ? 0 : collection.count());
            added.assign(fields);
            if (atFront) {
                tally.addAtFront(added);
            } else {
                tally.addAtEnd(added);
            }
            // ASSERT stops this seed at the first step where the tally and the walk part.
            ASSERT_EQ(tally.figures(), computeStatistics(collection)) << "step " << step;
        }
    }
}

} // namespace
} // namespace dovra
