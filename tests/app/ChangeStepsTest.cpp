// SPDX-License-Identifier: GPL-3.0-or-later
// The changes as steps on their own, without a window: each made by the history, taken back and
// brought back in random sequences; the collection's file, the countries offered and the
// overview's counts that follow the collection's announcements must match at every end.
#include "app/ChangeSteps.h"

#include "app/History.h"
#include "collection/CollectionOverview.h"
#include "collection/CollectionWriter.h"
#include "support/StepTargetStub.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace dovra::test {
namespace {

// The collection as the writer puts it in its file, so two states compare byte for byte.
std::string saved(const CapCollection& collection) {
    std::string file;
    EXPECT_TRUE(writeCollection(collection, [&](std::string_view block) {
        file += block;
        return true;
    }));
    return file;
}

// The overview's counts, kept up by nothing but what the collection announces.
class FollowedCounts final : public CollectionListener {
public:
    // Subscribed for its whole life; the test unsubscribes before this object goes out of scope,
    // as the collection outlives it.
    explicit FollowedCounts(CapCollection& collection) : counts(collection) {
        collection.subscribe(this);
    }
    // Empty ranges are skipped, so the counts only see real insertions.
    void recordsInserted(std::span<const PositionRange> ranges) override {
        for (const PositionRange& range : ranges) {
            if (range.count > 0) {
                counts.inserted(range.position, range.count);
            }
        }
    }
    // Ranges are taken from the last: when they come in ascending positions, removing the later
    // first leaves the earlier ones' positions right; for (2,1) and (5,2), removing 5 and 6 first
    // keeps 2 in place, while the other way 5 would have become 4.
    void recordsRemoved(std::span<const PositionRange> ranges) override {
        for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
            if (range->count > 0) {
                counts.removed(range->position, range->count);
            }
        }
    }
    // A changed range is passed on one position at a time.
    void recordsChanged(PositionRange range) override {
        for (std::int32_t i = 0; i < range.count; ++i) {
            counts.changed(range.position + i);
        }
    }

    CollectionOverview counts;
};

// What the counts say, in a form that compares: countries with their counts, years, doubles.
std::string describe(const CollectionOverview& overview) {
    std::string text;
    for (const CountryCount& country : overview.countries()) {
        text += std::string(overview.collection().recordAt(country.first)->country()) + "=" +
                std::to_string(country.count) + " ";
    }
    text += "|";
    for (const YearCount& year : overview.years()) {
        text += std::to_string(year.year) + "=" + std::to_string(year.count) + " ";
    }
    text += "|" + std::to_string(overview.undatedCount()) + "|";
    const DoublesList doubles = overview.doubles();
    for (std::size_t g = 0; g < doubles.size(); ++g) {
        for (const std::int32_t member : doubles.members(g)) {
            text += std::to_string(member) + ",";
        }
        text += ";";
    }
    return text;
}

// A fixed seed makes every sequence repeat, so a failing round can be run again as it was.
class ChangeStepsTest : public testing::Test {
protected:
    // Both ends are included: draw(0, 4) gives one of five values.
    std::int32_t draw(std::int32_t low, std::int32_t high) {
        return std::uniform_int_distribution<std::int32_t>(low, high)(random);
    }
    CapFields someFields() {
        static const char* const countries[] = {"Irland", "Island", "Polen", "\xD6sterreich", ""};
        static const char* const dates[] = {"01.02.2003", "3.4.1999", "", "x"};
        CapFields fields;
        fields.setNumber = draw(0, 3);
        fields.capNumber = draw(0, 9);
        fields.totalNumber = draw(0, 99);
        // Names are one of four letters and numbers few, so the same cap recurs often and the
        // doubles groups change with almost every step.
        fields.name = std::string(1, static_cast<char>('a' + draw(0, 3)));
        fields.country = countries[draw(0, 4)];
        fields.foundDate = dates[draw(0, 3)];
        fields.damage = draw(0, 3) == 0 ? "Delle" : "";
        return fields;
    }
    std::unique_ptr<Step> someStep() {
        CapCollection& collection = target.records;
        const std::int32_t count = collection.count();
        // An empty collection allows only an add, as every other step needs a record to work on.
        switch (count == 0 ? 0 : draw(0, 4)) {
        case 0:
            // Any position from the first to just past the last.
            return std::make_unique<AddStep>(collection, draw(0, count), someFields());
        case 1:
            return std::make_unique<DeleteStep>(collection, draw(0, count - 1));
        case 2: {
            const std::int32_t position = draw(0, count - 1);
            return std::make_unique<EditStep>(position, collection.recordAt(position)->fields(),
                                              someFields());
        }
        case 3: {
            // A scan: records added at the end and pictures given to rows, each row once.
            std::vector<CapFields> added(static_cast<std::size_t>(draw(0, 3)));
            for (CapFields& fields : added) {
                fields = someFields();
            }
            std::vector<ScanStep::Change> changed;
            for (std::int32_t position = draw(0, count - 1); position < count;
                 position += draw(1, 4)) {
                CapFields before = collection.recordAt(position)->fields();
                CapFields after = before;
                after.imagePath = "Kronkorken/" + std::to_string(position) + ".png";
                changed.push_back({position, std::move(before), std::move(after)});
            }
            return std::make_unique<ScanStep>(collection, std::move(added), std::move(changed));
        }
        default: {
            // A whole new collection of 1 to 3 records, each with a country name no earlier step
            // used, as the counter runs across the whole test.
            CapCollection loaded;
            std::vector<std::string> newCountries;
            for (std::int32_t line = draw(1, 3); line > 0; --line) {
                CapFields fields = someFields();
                fields.country = "Land" + std::to_string(++countries);
                newCountries.push_back(fields.country);
                loaded.insertForBuilding(loaded.count()).assign(fields);
            }
            return std::make_unique<OpenStep>(std::move(loaded), std::move(newCountries));
        }
        }
    }

    std::mt19937 random{20261213};
    StepTargetStub target;
    int countries = 0;
};

// Each of 200 rounds makes 1 to 8 steps, takes them all back and brings them all back, comparing
// the file and the offered entries with the states before and after.
TEST_F(ChangeStepsTest, AnySequenceTakenBackAndBroughtBackGivesTheSameState) {
    FollowedCounts followed(target.records);
    History history(target);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const std::string before = saved(target.records);
        const std::vector<std::string> entriesBefore = target.entries;
        int made = 0;
        for (int change = draw(1, 8); change > 0; --change) {
            ASSERT_TRUE(history.perform(someStep()));
            ++made;
        }
        const std::string after = saved(target.records);
        const std::vector<std::string> entriesAfter = target.entries;
        for (int step = 0; step < made; ++step) {
            ASSERT_TRUE(history.undo());
        }
        EXPECT_EQ(saved(target.records), before);
        EXPECT_EQ(target.entries, entriesBefore);
        for (int step = 0; step < made; ++step) {
            ASSERT_TRUE(history.redo());
        }
        EXPECT_EQ(saved(target.records), after);
        EXPECT_EQ(target.entries, entriesAfter);
        // Now and then a few steps back, so that the next change ends them.
        for (int step = draw(0, 2); step > 0 && history.canUndo(); --step) {
            ASSERT_TRUE(history.undo());
        }
        // The counts must hold as many records as the collection before their contents are
        // compared with a fresh recount.
        ASSERT_EQ(followed.counts.recordCount(), target.records.count());
        CollectionOverview counted(target.records);
        ASSERT_EQ(describe(followed.counts), describe(counted))
            << "the announcements kept the counts as a recount finds them";
    }
    // Unsubscribed before the local object dies, as the fixture's collection outlives it.
    target.records.unsubscribe(&followed);
}

// A delete renumbers every record; taken back, every record has its number from before.
TEST_F(ChangeStepsTest, ADeleteTakenBackPutsEveryTotalNumberBack) {
    CapCollection& collection = target.records;
    // Two records share 7 and the numbers are out of order, so a renumbering cannot be told back
    // from the records left.
    for (const std::int32_t total : {7, 7, 3, 100}) {
        CapFields fields;
        fields.totalNumber = total;
        collection.insertForBuilding(collection.count()).assign(fields);
    }
    const std::string before = saved(collection);
    History history(target);
    ASSERT_TRUE(history.perform(std::make_unique<DeleteStep>(collection, 1)));
    std::vector<std::int32_t> totals;
    for (const CapRecord& record : collection) {
        totals.push_back(record.totalNumber());
    }
    // After the delete the three left are numbered 1 to 3 in order; the undo must restore 7, 7, 3
    // and 100 byte for byte.
    EXPECT_EQ(totals, (std::vector<std::int32_t>{1, 2, 3}));
    ASSERT_TRUE(history.undo());
    EXPECT_EQ(saved(collection), before);
}

} // namespace
} // namespace dovra::test
