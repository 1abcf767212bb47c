// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/CollectionOverview.h"

#include "collection/Windows1252.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace dovra {
namespace {

// Texts are given in UTF-8 and converted to Windows-1252 when stored.
struct Cap {
    const char* name; // UTF-8
    const char* country;
    const char* date;
};

// Sets only name, country and found date; the numbers, damage and picture path keep their
// defaults.
void fill(CapRecord& record, const Cap& cap) {
    record.setName(windows1252FromUtf8(cap.name));
    record.setCountry(windows1252FromUtf8(cap.country));
    record.setFoundDate(windows1252FromUtf8(cap.date));
}

CapCollection collectionOf(const std::vector<Cap>& caps) {
    CapCollection collection;
    for (const Cap& cap : caps) {
        fill(collection.insertForBuilding(collection.count()), cap);
    }
    return collection;
}

using Counts = std::vector<std::pair<std::string, std::int32_t>>;
using Years = std::vector<std::pair<int, std::int32_t>>;
using Groups = std::vector<std::vector<std::int32_t>>;

// A country count names its country by the position of a record holding it (first), so the text is
// read from that record.
Counts countriesOf(const CollectionOverview& overview) {
    Counts counts;
    for (const CountryCount& c : overview.countries()) {
        counts.emplace_back(overview.collection().recordAt(c.first)->country(), c.count);
    }
    return counts;
}

Years yearsOf(const CollectionOverview& overview) {
    Years years;
    for (const YearCount& y : overview.years()) {
        years.emplace_back(y.year, y.count);
    }
    return years;
}

// Lists each double group's member positions. Along the way it checks that the group's stored size
// equals its member count and that first(i) is its first member.
Groups doublesOf(const CollectionOverview& overview) {
    const DoublesList doubles = overview.doubles();
    Groups groups;
    for (std::size_t i = 0; i < doubles.size(); ++i) {
        const auto members = doubles.members(i);
        groups.emplace_back(members.begin(), members.end());
        EXPECT_EQ(doubles[i].size, static_cast<std::int32_t>(members.size()));
        EXPECT_EQ(doubles.first(i), members.front());
    }
    return groups;
}

// Countries are matched byte for byte: case, a trailing blank and an empty country each count
// apart. Higher counts come first and equal counts go by byte order, which puts 0xD6 after 'd'. A
// date that names no real day, such as 31.02.2001, counts as undated. Doubles ignore case and
// outer blanks, including tabs, even for 'Ä'. Yet "ab" and "c" stay apart from "a" and "bc", and
// "Straße" stays apart from "STRASSE". Records without a double form no group.
TEST(CollectionOverview, CountsOfSmallCollections) {
    const struct {
        const char* what;
        std::vector<Cap> caps;
        Counts countries; // texts in Windows-1252
        Years years;
        std::int32_t undated;
        Groups doubles;
    } cases[] = {
        {"nothing", {}, {}, {}, 0, {}},
        {"countries byte for byte, the most first, equal counts by their bytes",
         {{"a", "Belgien", ""},
          {"b", "Deutschland", ""},
          {"c", "deutschland", ""},
          {"d", "Deutschland ", ""},
          {"e", "", ""},
          {"f", "Österreich", ""},
          {"g", "Zypern", ""},
          {"h", "Belgien", ""},
          {"i", "Deutschland", ""},
          {"j", "", ""}},
         {{"", 2},
          {"Belgien", 2},
          {"Deutschland", 2},
          {"Deutschland ", 1},
          {"Zypern", 1},
          {"deutschland", 1},
          {"\xD6sterreich", 1}},
         {},
         10,
         {}},
        {"years in order, dates that name none apart",
         {{"a", "X", "24.12.1998"},
          {"b", "X", "1.1.1998"},
          {"c", "X", ""},
          {"d", "X", "31.02.2001"},
          {"e", "X", "3.3.2001"},
          {"f", "X", "5.5.1975"}},
         {{"X", 6}},
         {{1975, 1}, {1998, 2}, {2001, 1}},
         2,
         {}},
        {"doubles: name and country without outer blanks, case ignored",
         {{"Pils", "Deutschland", ""},
          {"Export", "Deutschland", ""},
          {" pils ", "DEUTSCHLAND", ""},
          {"Pils", "Österreich", ""},
          {"Export", "deutschland", ""},
          {"PILS", "deutschland\t", ""},
          {"Bräu", "Belgien", ""},
          {"BRÄU", "belgien", ""},
          {"Pils", "Schweiz", ""},
          {"ab", "c", ""},
          {"a", "bc", ""},
          {"Straße", "X", ""},
          {"STRASSE", "X", ""}},
         {{"Deutschland", 2},
          {"X", 2},
          {"Belgien", 1},
          {"DEUTSCHLAND", 1},
          {"Schweiz", 1},
          {"bc", 1},
          {"belgien", 1},
          {"c", 1},
          {"deutschland", 1},
          {"deutschland\t", 1},
          {"\xD6sterreich", 1}},
         {},
         13,
         {{0, 2, 5}, {1, 4}, {6, 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CapCollection collection = collectionOf(c.caps);
        const CollectionOverview overview(collection);
        EXPECT_EQ(overview.recordCount(), static_cast<std::int32_t>(c.caps.size()));
        EXPECT_EQ(countriesOf(overview), c.countries);
        EXPECT_EQ(yearsOf(overview), c.years);
        EXPECT_EQ(overview.undatedCount(), c.undated);
        EXPECT_EQ(doublesOf(overview), c.doubles);
    }
}

// A group's shown name is its first record's: when that record stops being a double, the next
// one in collection order stands for the group, and so does it for a country.
TEST(CollectionOverview, AGroupThatLosesItsFirstRecordIsShownByTheNext) {
    // The overview is built once. The collection is then changed through recordForBuilding, and
    // the overview learns of it only through changed(0).
    CapCollection collection =
        collectionOf({{"Pils", "DE", ""}, {"PILS", "DE", ""}, {"pils", "DE", ""}});
    CollectionOverview overview(collection);
    collection.recordForBuilding(0)->setName("Export");
    collection.recordForBuilding(0)->setCountry("BE");
    overview.changed(0);
    const DoublesList doubles = overview.doubles();
    ASSERT_EQ(doubles.size(), 1u);
    // With record 0 gone from the group, record 1 ("PILS") is first. DE is now named by position 1
    // too.
    EXPECT_EQ(collection.recordAt(doubles.first(0))->name(), "PILS");
    EXPECT_EQ(countriesOf(overview), (Counts{{"DE", 2}, {"BE", 1}}));
    EXPECT_EQ(overview.countries().front().first, 1);
}

// What a change leaves must equal what counting the changed collection afresh gives, for
// every kind of change at every place: a long run of random changes over few distinct texts,
// so that groups form, grow, lose their first record and vanish all the time.
class RandomChanges {
public:
    explicit RandomChanges(std::uint32_t seed) : random_(seed) {}

    // An empty collection can only take an insert (pick(1) is 0); otherwise insert, remove and
    // edit are equally likely. The report is told after the collection has changed.
    template <class Report> void step(CapCollection& collection, Report& report) {
        const auto n = collection.count();
        const int kind = pick(n == 0 ? 1 : 3);
        if (kind == 0) { // a run of records in at one place
            // at may equal n, so a run can also be appended at the end.
            const std::int32_t at = pick(n + 1);
            const std::int32_t count = 1 + pick(3);
            for (std::int32_t i = 0; i < count; ++i) {
                fill(collection.insertForBuilding(at + i), randomCap());
            }
            report.inserted(at, count);
        } else if (kind == 1) { // a run of records out
            const std::int32_t at = pick(n);
            // At least one record remains from at onward, and the run takes at most three of them
            // and never runs past the end.
            const std::int32_t count = 1 + pick(std::min(3, n - at));
            for (std::int32_t i = 0; i < count; ++i) {
                // Each removal moves the next record down to at, so repeating it removes a run of
                // neighbours.
                collection.removeAt(at);
            }
            report.removed(at, count);
        } else { // one record edited
            const std::int32_t at = pick(n);
            fill(*collection.recordForBuilding(at), randomCap());
            report.changed(at);
        }
    }

private:
    // Uniform over 0 to below - 1; below must be at least 1.
    std::int32_t pick(std::int32_t below) {
        return std::uniform_int_distribution<std::int32_t>(0, below - 1)(random_);
    }
    // Few texts, with case and blank variants of the same name and country, make doubles form and
    // break up often. "29.02.2001", "x" and "" give undated records.
    Cap randomCap() {
        static const char* const names[] = {"Pils", "PILS", " pils", "Export", "Bräu",
                                            "BRÄU", "",     "Alt",   "Altbier"};
        static const char* const countries[] = {"Deutschland", "deutschland", "", "Belgien",
                                                "Österreich"};
        static const char* const dates[] = {"1.1.2000", "29.02.2001", "",
                                            "5.5.1999", "x",          "31.12.1999"};
        return {names[pick(std::size(names))], countries[pick(std::size(countries))],
                dates[pick(std::size(dates))]};
    }

    std::mt19937 random_;
};

// After each of 3000 random steps, the overview kept up to date by its change calls must equal one
// built afresh from the collection.
TEST(CollectionOverview, ChangesLeaveWhatAFreshCountGives) {
    CapCollection collection;
    CollectionOverview overview(collection);
    RandomChanges changes(20240601);
    for (int step = 0; step < 3000; ++step) {
        changes.step(collection, overview);
        const CollectionOverview fresh(collection);
        ASSERT_EQ(overview.recordCount(), collection.count()) << "step " << step;
        ASSERT_EQ(overview.countries(), fresh.countries()) << "step " << step;
        ASSERT_EQ(overview.years(), fresh.years()) << "step " << step;
        ASSERT_EQ(overview.undatedCount(), fresh.undatedCount()) << "step " << step;
        ASSERT_EQ(doublesOf(overview), doublesOf(fresh)) << "step " << step;
    }
}

// Grouped by the name as it stands, the grouping is checked against the names themselves: every
// position's group, each group's size and first record.
TEST(PositionGroups, GroupsFollowEveryChange) {
    CapCollection collection;
    // Groups by the exact name, so case and blanks count, unlike the overview's doubles.
    PositionGroups groups([](const CapRecord& r, std::string& key) { key = r.name(); });
    groups.build(collection);
    // Passes the change reports on to the groups, adding the collection where a call needs it;
    // removal needs only positions.
    struct {
        PositionGroups& groups;
        const CapCollection& collection;
        void inserted(std::int32_t at, std::int32_t count) {
            groups.inserted(collection, at, count);
        }
        void removed(std::int32_t at, std::int32_t count) { groups.removed(at, count); }
        void changed(std::int32_t at) { groups.changed(collection, at); }
    } report{groups, collection};
    RandomChanges changes(77);
    for (int step = 0; step < 3000; ++step) {
        changes.step(collection, report);
        ASSERT_EQ(groups.recordCount(), collection.count());
        std::size_t distinct = 0;
        // For every pair of positions, the two share a group id exactly when their names are
        // equal. The group's size and first position must match a count over all positions.
        for (std::int32_t p = 0; p < collection.count(); ++p) {
            const PositionGroups::Id id = groups.groupsByPosition()[p];
            std::int32_t size = 0;
            std::int32_t first = -1;
            for (std::int32_t q = 0; q < collection.count(); ++q) {
                const bool sameName =
                    collection.recordAt(q)->name() == collection.recordAt(p)->name();
                ASSERT_EQ(groups.groupsByPosition()[q] == id, sameName)
                    << "step " << step << ", positions " << p << " and " << q;
                if (sameName) {
                    size += 1;
                    first = first < 0 ? q : first;
                }
            }
            ASSERT_EQ(groups.size(id), size) << "step " << step;
            ASSERT_EQ(groups.first(id), first) << "step " << step;
            // A group is counted once, at its first member, so the total must equal groupCount().
            distinct += first == p;
        }
        ASSERT_EQ(groups.groupCount(), distinct) << "step " << step;
    }
}

} // namespace
} // namespace dovra
