// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/CapCollection.h"

#include <cctype>
#include <functional>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace dovra {
namespace {

// Builds a collection of records named by the given letters, in that order, the last current.
CapCollection collectionOf(const std::string& names) {
    CapCollection collection;
    for (char name : names) {
        collection.insertAfterCurrent().setName(std::string(1, name));
    }
    return collection;
}

// The names in collection order.
std::string namesOf(const CapCollection& collection) {
    std::string names;
    for (const CapRecord& record : collection) {
        names += record.name();
    }
    return names;
}

std::string currentName(const CapCollection& collection) {
    return collection.current() ? std::string(collection.current()->name()) : "-";
}

struct Step {
    const char* what;
    std::string start;
    std::function<void(CapCollection&)> act;
    std::string order;   // names afterwards
    std::string current; // name of the current record afterwards, "-" for none
};

class CollectionSteps : public testing::TestWithParam<Step> {};

TEST_P(CollectionSteps, OrderAndCurrentPosition) {
    const Step& step = GetParam();
    CapCollection collection = collectionOf(step.start);
    step.act(collection);
    EXPECT_EQ(namesOf(collection), step.order);
    EXPECT_EQ(currentName(collection), step.current);
    EXPECT_EQ(collection.count(), static_cast<std::int32_t>(step.order.size()));
}

void insert(CapCollection& c, const char* name) {
    c.insertAfterCurrent().setName(name);
}

INSTANTIATE_TEST_SUITE_P(
    CapCollection, CollectionSteps,
    testing::Values(Step{"insert into empty", "", [](auto& c) { insert(c, "A"); }, "A", "A"},
                    Step{"insert after reset goes to the front", "ABC",
                         [](auto& c) {
                             c.reset();
                             insert(c, "D");
                         },
                         "DABC", "D"},
                    Step{"insert behind the current record", "ABC",
                         [](auto& c) {
                             c.selectAt(1);
                             insert(c, "D");
                         },
                         "ABDC", "D"},
                    Step{"insert after selectAt(-1) goes to the front", "AB",
                         [](auto& c) {
                             EXPECT_EQ(c.selectAt(-1), nullptr);
                             insert(c, "D");
                         },
                         "DAB", "D"},
                    Step{"insert after selectAt(count) goes to the front", "AB",
                         [](auto& c) {
                             EXPECT_EQ(c.selectAt(2), nullptr);
                             insert(c, "D");
                         },
                         "DAB", "D"},
                    Step{"delete the first leaves none current", "ABC",
                         [](auto& c) {
                             c.selectAt(0);
                             c.deleteCurrent();
                         },
                         "BC", "-"},
                    Step{"insert after deleting the first goes to the front", "ABC",
                         [](auto& c) {
                             c.selectAt(0);
                             c.deleteCurrent();
                             insert(c, "D");
                         },
                         "DBC", "D"},
                    Step{"delete the second leaves the first current", "ABC",
                         [](auto& c) {
                             c.selectAt(1);
                             c.deleteCurrent();
                         },
                         "AC", "A"},
                    Step{"delete the last leaves the one before current", "ABC",
                         [](auto& c) {
                             c.selectAt(2);
                             c.deleteCurrent();
                         },
                         "AB", "B"},
                    Step{"delete the only record", "A",
                         [](auto& c) {
                             c.selectAt(0);
                             c.deleteCurrent();
                         },
                         "", "-"},
                    Step{"delete without a current record does nothing", "AB",
                         [](auto& c) {
                             c.reset();
                             c.deleteCurrent();
                         },
                         "AB", "-"},
                    Step{"countWithSetNumber leaves the current record", "ABC",
                         [](auto& c) {
                             c.selectAt(0);
                             c.countWithSetNumber(0);
                         },
                         "ABC", "A"},
                    Step{"renumberTotals leaves the current record", "ABC",
                         [](auto& c) {
                             c.selectAt(1);
                             c.renumberTotals();
                         },
                         "ABC", "B"},
                    Step{"selectLast makes the last current", "ABC",
                         [](auto& c) {
                             c.selectAt(0);
                             EXPECT_EQ(c.selectLast(), c.recordAt(2));
                         },
                         "ABC", "C"},
                    Step{"selectLast in an empty collection leaves none", "",
                         [](auto& c) { EXPECT_EQ(c.selectLast(), nullptr); }, "", "-"},
                    Step{"a preview then an add inserts behind the previewed record", "ABC",
                         [](auto& c) {
                             c.selectLast(); // as every refresh leaves it
                             c.selectAt(1);  // the preview of B
                             insert(c, "D");
                         },
                         "ABDC", "D"},
                    Step{"an add without a preview goes to the end", "ABC",
                         [](auto& c) {
                             c.selectLast();
                             insert(c, "D");
                         },
                         "ABCD", "D"}),
    [](const auto& info) {
        std::string name;
        for (char ch : std::string(info.param.what)) {
            name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(CapCollection, NewRecordIsEmpty) {
    CapCollection collection;
    const CapRecord& record = collection.insertAfterCurrent();
    EXPECT_EQ(record.fields(), CapFields{});
}

TEST(CapCollection, ARecordInsertedAfterADeleteStartsEmpty) {
    CapCollection collection;
    CapRecord& kept = collection.insertAfterCurrent();
    kept.setName("kept");
    CapRecord& gone = collection.insertAfterCurrent();
    gone.assign({.setNumber = 7,
                 .capNumber = 8,
                 .totalNumber = 9,
                 .name = std::string(100, 'n'),
                 .foundDate = "d",
                 .country = "c",
                 .damage = "damage",
                 .imagePath = "path"});
    collection.deleteCurrent();
    EXPECT_EQ(collection.current(), &kept);
    EXPECT_EQ(collection.insertAfterCurrent().fields(), CapFields{});
    EXPECT_EQ(kept.name(), "kept");
    EXPECT_EQ(collection.count(), 2);
}

TEST(CapCollection, ReadingInOrderVisitsEachRecordOnceAndMovesNothing) {
    const CapCollection empty;
    EXPECT_EQ(empty.begin(), empty.end());

    CapCollection collection = collectionOf("ABC");
    for (const std::int32_t current : {-1, 1}) {
        collection.selectAt(current);
        std::string visited;
        for (const CapRecord& record : collection) {
            visited += record.name();
        }
        EXPECT_EQ(visited, "ABC");
        EXPECT_EQ(collection.currentPosition(), current);
    }
    EXPECT_EQ(collection.recordAt(3), nullptr);
    EXPECT_EQ(collection.recordAt(-1), nullptr);
    EXPECT_EQ(collection.recordAt(2)->name(), "C");
    EXPECT_EQ(collection.currentPosition(), 1) << "reading by position moves nothing either";
}

TEST(CapCollection, ReferencesSurviveInsertsAndDeletesOfOthers) {
    CapCollection collection;
    CapRecord& kept = collection.insertAfterCurrent();
    kept.setName("kept");
    for (int i = 0; i < 10000; ++i) { // enough to make the owning sequence grow many times
        collection.reset();
        collection.insertAfterCurrent();
    }
    collection.selectAt(0);
    collection.deleteCurrent();
    EXPECT_EQ(kept.name(), "kept");
    EXPECT_EQ(collection.selectAt(collection.count() - 1), &kept);
}

TEST(CapCollection, CountWithSetNumber) {
    CapCollection collection;
    for (std::int32_t set : {7, 0, 7, -3, 0, 0}) {
        collection.insertAfterCurrent().setSetNumber(set);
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
    EXPECT_EQ(empty.current(), nullptr);
}

TEST(CapCollection, RenumberTotalsFollowsCollectionOrder) {
    CapCollection collection;
    for (std::int32_t total : {5, 2, 2}) {
        collection.insertAfterCurrent().setTotalNumber(total);
    }
    collection.renumberTotals();
    for (std::int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(collection.selectAt(i)->totalNumber(), i + 1);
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
        CapRecord& record = collection.insertAfterCurrent();
        record.setCapNumber(i * 3);
        record.setName("n" + std::to_string(i));
    }
    struct Row {
        char before[3];
        std::int32_t position;
        double after;
    };
    std::vector<Row> rows;
    for (std::int32_t k = 0; k < count; ++k) {
        rows.push_back({{}, k * 37 % count, 0.5});
    }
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
        EXPECT_EQ((*numbers)[k], rows[k].position * 3) << k;
        EXPECT_EQ((*names)[k], "n" + std::to_string(rows[k].position)) << k;
    }
    EXPECT_EQ(collection.currentPosition(), count - 1);

    for (const std::int32_t outside : {-1, count}) {
        rows[50].position = outside;
        const auto [noNumbers, noNames] = keys();
        EXPECT_FALSE(noNumbers) << outside;
        EXPECT_FALSE(noNames) << outside;
    }
    rows.clear();
    const auto [none, noText] = keys();
    ASSERT_TRUE(none && noText);
    EXPECT_TRUE(none->empty());
}

} // namespace
} // namespace dovra
