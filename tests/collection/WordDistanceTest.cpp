// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/WordDistance.h"

#include "NameReference.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace dovra {
namespace {

TEST(WordDistance, KnownWords) {
    const struct {
        const char* typed;
        const char* stored;
        int whole;
        int prefix;
    } cases[] = {
        {"bitburger", "bitburger", 0, 0},
        {"bitbruger", "bitburger", 1, 1},  // two neighbours swapped
        {"bitbuger", "bitburger", 1, 1},   // one missing
        {"bitburrger", "bitburger", 1, 1}, // one too many
        {"bitbarger", "bitburger", 1, 1},  // one wrong
        {"bitbu", "bitburger", 4, 0},
        {"bitbr", "bitburger", 4, 1},
        {"pils", "spil", 2, 2},
        {"ca", "abc", 3, 1}, // a swap and then an insert cannot share letters in this distance
        {"", "pils", 4, 0},
        {"pils", "", 4, 4},
    };
    for (const auto& c : cases) {
        const TypedWord typed(c.typed);
        const TypedWord::Distances d = typed.distancesTo(c.stored, 10);
        EXPECT_EQ(d.whole, c.whole) << c.typed << " " << c.stored;
        EXPECT_EQ(d.prefix, c.prefix) << c.typed << " " << c.stored;
    }
}

// Random words from a small alphabet, so that swaps and repeats are common, each typed word
// against the table; then the limit, and the 64 letters a typed word can have at most.
TEST(WordDistance, AgreesWithTheTable) {
    std::mt19937 random(7);
    const auto word = [&](std::size_t longest) {
        std::string w(random() % (longest + 1), ' ');
        for (char& c : w) {
            c = static_cast<char>('a' + random() % 4);
        }
        return w;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string typed = word(round % 10 == 0 ? 64 : 12);
        const std::string stored = word(round % 10 == 0 ? 80 : 14);
        const std::vector<int> row = reference::alignmentRow(typed, stored);
        const int whole = row.back();
        const int prefix = *std::min_element(row.begin(), row.end());
        const TypedWord t(typed);
        for (const int limit : {64 + 80, 3, 1, 0}) {
            const TypedWord::Distances d = t.distancesTo(stored, limit);
            ASSERT_EQ(d.whole, std::min(whole, limit + 1))
                << typed << " " << stored << " " << limit;
            ASSERT_EQ(d.prefix, std::min(prefix, limit + 1))
                << typed << " " << stored << " " << limit;
        }
    }
}

TEST(WordDistance, LongerTypedWordsAreCut) {
    const std::string long70(70, 'x');
    const TypedWord typed(long70);
    EXPECT_EQ(typed.length(), 64);
    EXPECT_EQ(typed.distancesTo(std::string(64, 'x'), 5).whole, 0);
}

} // namespace
} // namespace dovra
