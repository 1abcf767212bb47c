// SPDX-License-Identifier: GPL-3.0-or-later
// The collection's changes that can be taken back: a record taken out and put back where it
// stood, the totalNumbers a renumbering overwrote, and an open's records with their blocks.
#include "collection/CapCollection.h"
#include "collection/CollectionWriter.h"
#include "collection/RecordBlock.h"
#include "collection/TotalNumbers.h"

#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace dovra {
namespace {

// Records named by their letters, added at the end.
void addNamed(CapCollection& collection, const std::string& names) {
    for (const char name : names) {
        CapRecord& record = collection.insertForBuilding(collection.count());
        record.setName(std::string(1, name));
        record.setTotalNumber(collection.count());
    }
}

std::string namesOf(const CapCollection& collection) {
    std::string names;
    for (const CapRecord& record : collection) {
        names += record.name();
    }
    return names;
}

std::string saved(const CapCollection& collection) {
    std::string file;
    writeCollection(collection, [&](std::string_view block) {
        file += block;
        return true;
    });
    return file;
}

std::vector<std::int32_t> totalsOf(const CapCollection& collection) {
    std::vector<std::int32_t> totals;
    for (const CapRecord& record : collection) {
        totals.push_back(record.totalNumber());
    }
    return totals;
}

void setTotals(CapCollection& collection, const std::vector<std::int32_t>& totals) {
    for (std::size_t i = 0; i < totals.size(); ++i) {
        collection.recordForBuilding(static_cast<std::int32_t>(i))->setTotalNumber(totals[i]);
    }
}

TEST(TotalNumbers, PutsBackWhatARenumberingOverwrote) {
    constexpr std::int32_t top = std::numeric_limits<std::int32_t>::max();
    const std::vector<std::vector<std::int32_t>> cases = {
        {},
        {5, 2, 2},
        {1, 2, 3, 4},
        {7, 8, 9, 1, 2, 3},
        {-2, -1, 0, 1},
        {top - 1, top, std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const std::vector<std::int32_t>& totals : cases) {
        CapCollection collection;
        addNamed(collection, std::string(totals.size(), 'x'));
        setTotals(collection, totals);
        const TotalNumbers kept = TotalNumbers::of(collection);
        EXPECT_EQ(kept.count(), static_cast<std::int32_t>(totals.size()));
        collection.renumberTotals();
        kept.restore(collection);
        EXPECT_EQ(totalsOf(collection), totals);
    }
}

// After a renumbering a million records are one run: a delete of a large collection keeps a
// few bytes, not four per record.
TEST(TotalNumbers, ARenumberedCollectionIsOneRun) {
    CapCollection collection;
    addNamed(collection, std::string(100'000, 'x'));
    collection.renumberTotals();
    EXPECT_LE(TotalNumbers::of(collection).bytes(), 64u);
    setTotals(collection, {2, 1});
    EXPECT_LE(TotalNumbers::of(collection).bytes(), 64u) << "three runs";
}

TEST(ReversibleChanges, ARecordTakenOutComesBackWhereItStood) {
    for (std::int32_t position = 0; position < 4; ++position) {
        SCOPED_TRACE(position);
        CapCollection collection;
        addNamed(collection, "ABCD");
        const std::string before = saved(collection);
        CapCollection::Detached detached = collection.detachAt(position);
        ASSERT_TRUE(detached);
        EXPECT_EQ(collection.count(), 3);
        EXPECT_EQ(collection.detachedRecord(detached)->name(), std::string(1, "ABCD"[position]));
        collection.attachAt(position, detached);
        EXPECT_EQ(saved(collection), before);
    }
    CapCollection collection;
    addNamed(collection, "AB");
    EXPECT_FALSE(collection.detachAt(2));
    EXPECT_FALSE(collection.detachAt(-1));
}

// A record taken out is not handed out again while it may come back; once let go, it is, and
// comes as an empty record.
TEST(ReversibleChanges, OnlyARecordLetGoIsUsedAgain) {
    CapCollection collection;
    addNamed(collection, "AB");
    CapCollection::Detached detached = collection.detachAt(0);
    const CapRecord* kept = collection.detachedRecord(detached);
    CapRecord& added = collection.insertForBuilding(collection.count());
    EXPECT_NE(&added, kept);
    EXPECT_EQ(kept->name(), "A");
    collection.release(detached);
    CapRecord& reused = collection.insertForBuilding(collection.count());
    EXPECT_EQ(&reused, kept);
    EXPECT_EQ(reused.name(), "");
    EXPECT_EQ(reused.totalNumber(), 0);
}

// The texts of a record taken out survive the compaction that a save or an open runs.
TEST(ReversibleChanges, ATakenOutRecordKeepsItsTextsThroughACompaction) {
    CapCollection collection;
    addNamed(collection, "ABC");
    collection.recordForBuilding(1)->setName("Bbbbbbbbbbbbbbbbbbbbbbbb"); // garbage to compact
    CapCollection::Detached detached = collection.detachAt(1);
    collection.compactTexts();
    collection.attachAt(1, detached);
    EXPECT_EQ(namesOf(collection), "ABbbbbbbbbbbbbbbbbbbbbbbbC");
}

CapCollection loadedNamed(const std::string& names) {
    CapCollection loaded;
    addNamed(loaded, names);
    return loaded;
}

// An open's records leave with their blocks and come back as the open placed them, also over
// more than one block; meanwhile new records come from where they came before the open.
TEST(ReversibleChanges, AnOpenTakenBackComesBackAsItWas) {
    const std::size_t sizes[] = {1, 2, RecordBlock::capacity + 3};
    for (const bool hadRecords : {false, true}) {
        for (const std::size_t size : sizes) {
            SCOPED_TRACE(std::to_string(size) + (hadRecords ? " into records" : " into none"));
            CapCollection collection;
            if (hadRecords) {
                addNamed(collection, "XY");
            }
            const std::string before = saved(collection);
            const CapCollection::Taken taken =
                collection.takeLoaded(loadedNamed(std::string(size, 'l')));
            const std::string after = saved(collection);

            CapCollection::TakenBack records = collection.takeBack(taken);
            EXPECT_EQ(saved(collection), before);
            EXPECT_GT(records.bytes(), 0u);
            collection.bringBack(taken, std::move(records));
            EXPECT_EQ(saved(collection), after);

            // Taken back for good, as when a new change ends what could be brought back: the
            // blocks go, and new records come from where they came before the open.
            records = collection.takeBack(taken);
            records = {};
            collection.insertForBuilding(collection.count()).setName("neu");
            EXPECT_EQ(namesOf(collection), hadRecords ? "XYneu" : "neu");
        }
    }
}

// Records let go in an open's blocks are not handed out while those blocks are away.
TEST(ReversibleChanges, SpareRecordsLeaveWithTheirBlocks) {
    CapCollection collection;
    addNamed(collection, "X");
    const CapCollection::Taken taken = collection.takeLoaded(loadedNamed("lmn"));
    ASSERT_EQ(namesOf(collection), "lXmn");
    // One of the open's records deleted for good, as when its step was forgotten.
    CapCollection::Detached forgotten = collection.detachAt(2);
    collection.release(forgotten);
    CapCollection::TakenBack records = collection.takeBack(taken);
    EXPECT_EQ(namesOf(collection), "X");
    collection.insertForBuilding(collection.count()).setName("neu");
    EXPECT_EQ(namesOf(collection), "Xneu") << "a record of its own, not one from the blocks away";
}

} // namespace
} // namespace dovra
