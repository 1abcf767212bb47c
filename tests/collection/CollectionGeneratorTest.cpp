// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/CollectionGenerator.h"

#include "collection/Windows1252.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace dovra::bench {
namespace {

// The fields of every record in collection order, so whole collections compare as vectors.
std::vector<CapFields> recordsOf(const CapCollection& collection) {
    std::vector<CapFields> records;
    for (const CapRecord& record : collection) {
        records.push_back(record.fields());
    }
    return records;
}

// Generates count records into an empty collection from seed.
std::vector<CapFields> generated(std::int32_t count, std::uint32_t seed) {
    CapCollection collection;
    generateCollection(collection, count, seed);
    return recordsOf(collection);
}

// Accepts only the ten-byte form dd.mm.yyyy. A byte after the year would fill %c and make sscanf
// return 4, not 3. For example, "05.04.2008" passes, while "5.4.2008" fails on its length.
bool isDate(const std::string& text) {
    int day = 0, month = 0, year = 0;
    char end = 0;
    return text.size() == 10 && text[2] == '.' && text[5] == '.' &&
           std::sscanf(text.c_str(), "%2d.%2d.%4d%c", &day, &month, &year, &end) == 3 && day >= 1 &&
           day <= 31 && month >= 1 && month <= 12 && year >= 1900;
}

// The same seed gives the same records and a different seed different ones. The first 1000 of 3000
// records equal a run of 1000, so no record depends on the count asked for.
TEST(CollectionGenerator, SameSeedSameCollection) {
    const std::vector<CapFields> first = generated(3000, 42);
    EXPECT_EQ(first, generated(3000, 42));
    EXPECT_NE(first, generated(3000, 43));
    const std::vector<CapFields> fewer = generated(1000, 42); // the count changes no record
    EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), first.begin()));
}

// Generated records go behind those already present. Total numbers start again at 1 with each
// call: records 2 to 1001 carry 1 to 1000, and so do records 1002 to 2001.
TEST(CollectionGenerator, AppendsBehindTheLastRecord) {
    CapCollection collection;
    collection.insertForBuilding(0).setName("a");
    collection.insertForBuilding(1).setName("b");
    generateCollection(collection, 1000, 7);
    ASSERT_EQ(collection.count(), 1002);
    EXPECT_EQ(collection.recordAt(0)->name(), "a");
    EXPECT_EQ(collection.recordAt(1)->name(), "b");
    EXPECT_EQ(collection.recordAt(2)->totalNumber(), 1);
    generateCollection(collection, 1000, 7);
    ASSERT_EQ(collection.count(), 2002);
    EXPECT_EQ(collection.recordAt(0)->name(), "a");
    EXPECT_EQ(collection.recordAt(1001)->totalNumber(), 1000);
    EXPECT_EQ(collection.recordAt(1002)->totalNumber(), 1);
    EXPECT_EQ(collection.recordAt(2001)->totalNumber(), 1000);
}

// Every record is checked for running totals, set numbering, dates, picture paths and texts free
// of '?'. Then the shares of damaged, two-line-damage, rare and non-ASCII names are checked, along
// with the spread of countries.
TEST(CollectionGenerator, LooksLikeACollection) {
    constexpr std::int32_t count = 100'000;
    const std::vector<CapFields> records = generated(count, 1);
    ASSERT_EQ(records.size(), std::size_t{count});

    std::map<std::string, int> countries;
    int damaged = 0, twoLineDamages = 0, rare = 0, withUmlauts = 0;
    std::int32_t setSize = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const CapFields& record = records[i];
        SCOPED_TRACE(i);
        ASSERT_EQ(record.totalNumber, static_cast<std::int32_t>(i) + 1);
        // A set begins at the first record or when the set number changes. It must be the next
        // number after the one before. The set just ended must have had 20 to 60 members; the last
        // set is never measured.
        if (i == 0 || record.setNumber != records[i - 1].setNumber) {
            const std::int32_t previousSet = i == 0 ? 0 : records[i - 1].setNumber;
            ASSERT_EQ(record.setNumber, previousSet + 1);
            ASSERT_TRUE(i == 0 || (setSize >= 20 && setSize <= 60)) << setSize;
            setSize = 0;
        } else {
            ASSERT_EQ(record.country, records[i - 1].country) << "a set comes from one country";
        }
        ASSERT_EQ(record.capNumber, ++setSize);
        ASSERT_TRUE(isDate(record.foundDate)) << record.foundDate;
        char path[64];
        // The picture path is the total number padded to six digits, so total 42 gives
        // ".../000042.png".
        std::snprintf(path, sizeof path, "/home/sammler/Bilder/kk/%06d.png", record.totalNumber);
        ASSERT_EQ(record.imagePath, path);
        for (const std::string* text : {&record.name, &record.country, &record.damage}) {
            ASSERT_EQ(text->find('?'), std::string::npos) << *text << " lost a character";
        }
        ++countries[record.country];
        damaged += !record.damage.empty();
        twoLineDamages += record.damage.find("\r\n") != std::string::npos;
        rare += record.name.find(rareNameFragment) != std::string::npos;
        withUmlauts += std::any_of(record.name.begin(), record.name.end(),
                                   [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    }
    // Sets of 20 to 60 records put the last set number between count / 60 and count / 20, here
    // about 1666 to 5000.
    EXPECT_GE(records.back().setNumber, count / 60);
    EXPECT_LE(records.back().setNumber, count / 20);
    EXPECT_NEAR(damaged, count / 3, count / 30);
    EXPECT_GT(twoLineDamages, count / 50);
    EXPECT_NEAR(rare, count / 100, count / 300);
    EXPECT_GT(withUmlauts, count / 10);
    EXPECT_GE(countries.size(), 30u);
    const auto mostCommon = std::max_element(countries.begin(), countries.end(),
                                             [](auto a, auto b) { return a.second < b.second; });
    EXPECT_EQ(mostCommon->first, "Deutschland");
    // The records hold Windows-1252 bytes, so the country name is converted before the lookup.
    EXPECT_TRUE(countries.count(windows1252FromUtf8("Österreich")));
}

} // namespace
} // namespace dovra::bench
