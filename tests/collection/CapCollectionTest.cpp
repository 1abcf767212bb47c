// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/CapCollection.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace dovra {
namespace {

// Builds a collection of records named by the given letters, in that order.
CapCollection collectionOf(const std::string& names) {
    // Each record is appended at the current count, so the letters keep their order; building this
    // way tells no listener, so a test can subscribe afterwards and hear only its own change.
    CapCollection collection;
    for (char name : names) {
        collection.insertForBuilding(collection.count()).setName(std::string(1, name));
    }
    return collection;
}

// The names in collection order.
std::string namesOf(const CapCollection& collection) {
    // Every test name is one letter (or empty, as add may give), so the joined string reads
    // directly as the collection order, e.g. "BAC".
    std::string names;
    for (const CapRecord& record : collection) {
        names += record.name();
    }
    return names;
}

// Writes down what the collection announces: "+0:1" records inserted at 0, one of them, "-2:1"
// removed, "~1:1" changed, "#" new totalNumbers; the ranges of one announcement joined by ",",
// announcements by " ".
class Announcements : public CollectionListener {
public:
    void recordsInserted(std::span<const PositionRange> ranges) override { note('+', ranges); }
    void recordsRemoved(std::span<const PositionRange> ranges) override { note('-', ranges); }
    // A change carries a single range, wrapped as a one-element span so it is written in the same
    // "~position:count" form as inserts and removes.
    void recordsChanged(PositionRange range) override { note('~', {&range, 1}); }
    // Renumbering carries no positions, so only "#" is written, with a space before it unless it
    // is the first entry.
    void totalNumbersChanged() override { log += log.empty() ? "#" : " #"; }

    std::string log;

private:
    // For kind '+' and ranges {0,1},{3,2} this appends "+0:1,3:2"; a space goes in front only when
    // something has already been logged.
    void note(char kind, std::span<const PositionRange> ranges) {
        log += log.empty() ? "" : " ";
        log += kind;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            log += (i ? "," : "") + std::to_string(ranges[i].position) + ":" +
                   std::to_string(ranges[i].count);
        }
    }
};

// Only the name is set; every other field keeps its default, so the record differs from an empty
// one only by name.
CapFields named(const char* name) {
    CapFields fields;
    fields.name = name;
    return fields;
}

// makeDetached gives a record held outside the collection; attachAt puts it in at position and
// empties the holder, which the check below confirms.
void add(CapCollection& c, std::int32_t position, const char* name) {
    CapCollection::Detached record = c.makeDetached(named(name));
    c.attachAt(position, record);
    EXPECT_FALSE(record) << "the collection has it now";
}

// One row of the parameterised test: a description, the starting names, the change to make, and
// the expected order and log afterwards.
struct Change {
    const char* what;
    std::string start;
    std::function<void(CapCollection&)> act;
    std::string order;         // names afterwards
    std::string announcements; // as Announcements writes them
};

class CollectionChanges : public testing::TestWithParam<Change> {};

// Every change a program makes is told to the listeners by the collection, once, with the
// positions it touched; what only reads or builds tells nobody.
TEST_P(CollectionChanges, OrderAndWhatIsAnnounced) {
    // Subscribing only after the collection is built keeps its building out of the log.
    const Change& change = GetParam();
    CapCollection collection = collectionOf(change.start);
    Announcements heard;
    collection.subscribe(&heard);
    change.act(collection);
    EXPECT_EQ(namesOf(collection), change.order);
    EXPECT_EQ(heard.log, change.announcements);
    // heard is declared after collection, so it is destroyed first; unsubscribing here leaves the
    // collection pointing at no destroyed listener.
    collection.unsubscribe(&heard);
}

// Each Change becomes one test, named by the generator at the end of this call.
INSTANTIATE_TEST_SUITE_P(
    CapCollection, CollectionChanges,
    testing::Values(
        Change{"insert into empty", "", [](auto& c) { add(c, 0, "A"); }, "A", "+0:1"},
        Change{"insert at the front", "ABC", [](auto& c) { add(c, 0, "D"); }, "DABC", "+0:1"},
        Change{"insert in the middle", "ABC", [](auto& c) { add(c, 2, "D"); }, "ABDC", "+2:1"},
        Change{"insert at the end", "ABC", [](auto& c) { add(c, 3, "D"); }, "ABCD", "+3:1"},
        Change{"detach the first", "ABC", [](auto& c) { EXPECT_TRUE(c.detachAt(0)); }, "BC",
               "-0:1"},
        Change{"detach the last", "ABC", [](auto& c) { EXPECT_TRUE(c.detachAt(2)); }, "AB", "-2:1"},
        Change{"detach past the ends does nothing", "AB",
               [](auto& c) {
                   // With two records, 2 is one past the last position and -1 is before the first;
                   // both give an empty holder and no announcement.
                   EXPECT_FALSE(c.detachAt(2));
                   EXPECT_FALSE(c.detachAt(-1));
               },
               "AB", ""},
        Change{"a detached record comes back where it is put", "ABC",
               [](auto& c) {
                   // Taking B out of ABC leaves AC, and position 2 is now the end, so B goes last:
                   // ACB, logged as one remove then one insert.
                   CapCollection::Detached b = c.detachAt(1);
                   c.attachAt(2, b);
               },
               "ACB", "-1:1 +2:1"},
        Change{"remove the only record", "A", [](auto& c) { c.removeAt(0); }, "", "-0:1"},
        Change{"remove past the ends does nothing", "AB", [](auto& c) { c.removeAt(5); }, "AB", ""},
        Change{"assign changes one record", "ABC",
               [](auto& c) { EXPECT_TRUE(c.assign(1, named("X"))); }, "AXC", "~1:1"},
        Change{"assign past the ends does nothing", "AB",
               [](auto& c) { EXPECT_FALSE(c.assign(2, named("X"))); }, "AB", ""},
        Change{"renumbering tells of new numbers only", "ABC", [](auto& c) { c.renumberTotals(); },
               "ABC", "#"},
        Change{"an open is one insert: its first in front, the rest at the end", "AB",
               [](auto& c) { c.takeLoaded(collectionOf("XYZ")); }, "XABYZ", "+0:1,3:2"},
        Change{"an open of one record", "AB", [](auto& c) { c.takeLoaded(collectionOf("X")); },
               "XAB", "+0:1,3:0"},
        Change{"an open given back is one remove", "AB",
               [](auto& c) { c.giveBack(c.takeLoaded(collectionOf("XYZ"))); }, "AB",
               "+0:1,3:2 -0:1,3:2"},
        Change{"an open taken back and brought back", "AB",
               [](auto& c) {
                   // The Taken from the open is used twice, first to take the loaded records back
                   // out and then to return them to the same places, so each of the three steps is
                   // one announcement with the same two ranges.
                   const CapCollection::Taken taken = c.takeLoaded(collectionOf("XY"));
                   c.bringBack(taken, c.takeBack(taken));
               },
               "XABY", "+0:1,3:1 -0:1,3:1 +0:1,3:1"},
        Change{"reading and building tell nobody", "AB",
               [](auto& c) {
                   // Records made by collectionOf set no set number, and the expected 2 shows that
                   // the default set number is 0.
                   EXPECT_EQ(c.countWithSetNumber(0), 2);
                   c.insertForBuilding(2).setName("C");
                   c.recordForBuilding(0)->setName("Z");
               },
               "ZBC", ""}),
    [](const auto& info) {
        // Test names may hold only letters, digits and underscores, so every other character
        // becomes '_': "insert into empty" gives "insert_into_empty".
        std::string name;
        for (char ch : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

// A record taken out is held by one owner at a time: a copy that could let go of it after it
// went back cannot be made, and a moved-from holder holds nothing.
TEST(CapCollection, ADetachedRecordHasOneHolder) {
    // Copying would give two holders of one record, so it must not compile.
    static_assert(!std::is_copy_constructible_v<CapCollection::Detached>);
    static_assert(!std::is_copy_assignable_v<CapCollection::Detached>);
    CapCollection collection = collectionOf("AB");
    CapCollection::Detached first = collection.detachAt(0);
    CapCollection::Detached moved = std::move(first);
    EXPECT_FALSE(first);
    ASSERT_TRUE(moved);
    // first was emptied by the move, so releasing it must not touch A, which moved now holds.
    collection.release(first); // holds nothing: lets go of nothing
    EXPECT_EQ(collection.detachedRecord(moved)->name(), "A");
    collection.attachAt(1, moved);
    EXPECT_FALSE(moved);
    // attachAt emptied moved, so this release must leave A in the collection.
    collection.release(moved); // the record is back: nothing to let go
    EXPECT_EQ(namesOf(collection), "BA");
    // C must go at the end as a new record, not in a slot still tied to A.
    add(collection, 2, "C");
    EXPECT_EQ(namesOf(collection), "BAC") << "a new record did not take A's place";
}

// Only listeners still subscribed hear of a change.
TEST(CapCollection, AListenerThatLeftHearsNothing) {
    CapCollection collection = collectionOf("AB");
    Announcements stays;
    Announcements leaves;
    collection.subscribe(&stays);
    collection.subscribe(&leaves);
    collection.removeAt(0);
    collection.unsubscribe(&leaves);
    collection.removeAt(0);
    EXPECT_EQ(stays.log, "-0:1 -0:1");
    EXPECT_EQ(leaves.log, "-0:1");
}

TEST(CapCollection, NewRecordIsEmpty) {
    CapCollection collection;
    const CapRecord& record = collection.insertForBuilding(0);
    EXPECT_EQ(record.fields(), CapFields{});
}

TEST(CapCollection, ARecordInsertedAfterADeleteStartsEmpty) {
    CapCollection collection;
    CapRecord& kept = collection.insertForBuilding(0);
    kept.setName("kept");
    CapRecord& gone = collection.insertForBuilding(1);
    // Every field is filled, the name with 100 characters, so that anything left over from this
    // record would show up in a later one.
    gone.assign({.setNumber = 7,
                 .capNumber = 8,
                 .totalNumber = 9,
                 .name = std::string(100, 'n'),
                 .foundDate = "d",
                 .country = "c",
                 .damage = "damage",
                 .imagePath = "path"});
    collection.removeAt(1);
    // Removing the later record must not move the one before it.
    EXPECT_EQ(collection.recordAt(0), &kept);
    // The record inserted where gone was must start with default fields; the detached record made
    // below must too.
    EXPECT_EQ(collection.insertForBuilding(1).fields(), CapFields{});
    CapCollection::Detached made = collection.makeDetached(CapFields{});
    EXPECT_EQ(collection.detachedRecord(made)->fields(), CapFields{});
    collection.release(made);
    EXPECT_EQ(kept.name(), "kept");
    EXPECT_EQ(collection.count(), 2);
}

TEST(CapCollection, ReadingInOrderVisitsEachRecordOnce) {
    const CapCollection empty;
    EXPECT_EQ(empty.begin(), empty.end());

    const CapCollection collection = collectionOf("ABC");
    std::string visited;
    for (const CapRecord& record : collection) {
        visited += record.name();
    }
    EXPECT_EQ(visited, "ABC");
    // Positions outside 0 to count-1 give nullptr rather than a record.
    EXPECT_EQ(collection.recordAt(3), nullptr);
    EXPECT_EQ(collection.recordAt(-1), nullptr);
    EXPECT_EQ(collection.recordAt(2)->name(), "C");
}

TEST(CapCollection, ReferencesSurviveInsertsAndDeletesOfOthers) {
    CapCollection collection;
    CapRecord& kept = collection.insertForBuilding(0);
    kept.setName("kept");
    // Each add goes in at the front, pushing kept one place further back every time.
    for (int i = 0; i < 10000; ++i) { // enough to make the owning sequence grow many times
        add(collection, 0, "");
    }
    // This removes the last record added, not kept, which by then sits at the end.
    collection.removeAt(0);
    EXPECT_EQ(kept.name(), "kept");
    // The same address proves records are not moved while the collection grows or shrinks.
    EXPECT_EQ(collection.recordAt(collection.count() - 1), &kept);
}

TEST(CapCollection, CountWithSetNumber) {
    CapCollection collection;
    // 7 twice, 0 three times and -3 once; the cases below also ask for 3 and 8, which match no
    // record.
    for (std::int32_t set : {7, 0, 7, -3, 0, 0}) {
        collection.insertForBuilding(collection.count()).setSetNumber(set);
    }
    const struct {
        std::int32_t set;
        std::int32_t expected;
    } cases[] = {{7, 2}, {0, 3}, {-3, 1}, {3, 0}, {8, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(collection.countWithSetNumber(c.set), c.expected) << "set " << c.set;
    }
    CapCollection empty;
    EXPECT_EQ(empty.countWithSetNumber(0), 0);
}

TEST(CapCollection, RenumberTotalsFollowsCollectionOrder) {
    CapCollection collection;
    // Totals of 5, 2 and 2, with a duplicate and out of order, become 1, 2 and 3 by position
    // alone.
    for (std::int32_t total : {5, 2, 2}) {
        collection.insertForBuilding(collection.count()).setTotalNumber(total);
    }
    collection.renumberTotals();
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(collection.recordAt(i)->totalNumber(), i + 1);
    }
    CapCollection empty;
    empty.renumberTotals();
    EXPECT_EQ(empty.count(), 0);
}

// The keys a sort reads come from the records at the rows' positions, row by row, however the
// rows lay their positions out; a position without a record gives no keys at all.
TEST(CapCollection, KeysOfTheRecordsAtTheRowsPositions) {
    CapCollection collection;
    constexpr std::int32_t count = 100; // more rows than the sort reads ahead
    for (std::int32_t i = 0; i < count; ++i) {
        CapRecord& record = collection.insertForBuilding(i);
        record.setCapNumber(i * 3);
        record.setName("n" + std::to_string(i));
    }
    // The bytes before position and the double after it make the row stride differ from that of a
    // bare int, so RowPositions must step through whole rows using the member pointer.
    struct Row {
        char before[3];
        std::int32_t position;
        double after;
    };
    std::vector<Row> rows;
    for (std::int32_t k = 0; k < count; ++k) {
        // 37 and 100 share no factor, so k*37%100 visits each position once in a scrambled order:
        // row 1 gets 37, row 3 gets 11.
        rows.push_back({{}, k * 37 % count, 0.5});
    }
    // The lambda builds RowPositions anew on each call, so later changes to rows, a bad position
    // or clearing them, are seen.
    const auto keys = [&] {
        const RowPositions positions(std::span<const Row>(rows), &Row::position);
        return std::pair(
            collection.keysAt(positions, [](const CapRecord& r) { return r.capNumber(); }),
            collection.keysAt(positions, [](const CapRecord& r) { return r.name(); }));
    };
    const auto [numbers, names] = keys();
    ASSERT_TRUE(numbers && names);
    ASSERT_EQ(numbers->size(), rows.size());
    ASSERT_EQ(names->size(), rows.size());
    for (std::size_t k = 0; k < rows.size(); ++k) {
        // Key k comes from the record at row k's position, whose cap number was set to three times
        // that position.
        EXPECT_EQ((*numbers)[k], rows[k].position * 3) << k;
        EXPECT_EQ((*names)[k], "n" + std::to_string(rows[k].position)) << k;
    }

    // Either -1 or 100 at row 50 is outside the collection, so neither key list is given at all,
    // not even a partial one.
    for (const std::int32_t outside : {-1, count}) {
        rows[50].position = outside;
        const auto [noNumbers, noNames] = keys();
        EXPECT_FALSE(noNumbers) << outside;
        EXPECT_FALSE(noNames) << outside;
    }
    rows.clear();
    const auto [none, noText] = keys();
    // No rows still gives key lists, just empty ones, unlike a bad position.
    ASSERT_TRUE(none && noText);
    EXPECT_TRUE(none->empty());
}

} // namespace
} // namespace dovra
