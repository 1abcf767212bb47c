// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/SignatureIndex.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <vector>

namespace dovra::scan {
namespace {

using Key = SignatureIndex::Key;

CapSignature filled(std::uint8_t value) {
    CapSignature s;
    s.fill(value);
    return s;
}

CapSignature randomSignature(std::mt19937& random) {
    CapSignature s;
    for (std::uint8_t& byte : s) {
        byte = std::uint8_t(random());
    }
    return s;
}

// What a search must give: all signatures by distance, equal ones by key.
std::vector<SignatureIndex::Match> expected(const std::map<Key, CapSignature>& model,
                                            const CapSignature& query, std::size_t count) {
    std::vector<SignatureIndex::Match> all;
    for (const auto& [key, signature] : model) {
        const int d = signatureDistance(query, signature);
        all.push_back({key, d, similarityOf(d)});
    }
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.key < b.key;
    });
    all.resize(std::min(count, all.size()));
    return all;
}

void expectSame(const std::vector<SignatureIndex::Match>& found,
                const std::vector<SignatureIndex::Match>& wanted) {
    ASSERT_EQ(found.size(), wanted.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        EXPECT_EQ(found[i].key, wanted[i].key) << "rank " << i;
        EXPECT_EQ(found[i].distance, wanted[i].distance) << "rank " << i;
        EXPECT_EQ(found[i].similarity, wanted[i].similarity) << "rank " << i;
    }
}

// Adding, replacing and removing at random among few keys, so that every key is removed and
// added back many times and the table's probe chains wrap and close: after every step the index
// holds exactly what a map holds.
TEST(SignatureIndex, FollowsAMapThroughAddingReplacingAndRemoving) {
    std::mt19937 random(5);
    SignatureIndex index;
    std::map<Key, CapSignature> model;
    for (int step = 0; step < 20000; ++step) {
        // Keys spread wide at first, then consecutive as records are numbered.
        if (step == 5000) { // the table rebuilt with entries in it
            index.reserve(2000);
        }
        const Key key = step < 10000 ? Key(random() % 300) * 7919u : Key(random() % 300);
        if (random() % 3 == 0) {
            EXPECT_EQ(index.remove(key), model.erase(key) == 1) << "step " << step;
        } else {
            const CapSignature s = randomSignature(random);
            index.insert(key, s);
            model[key] = s;
        }
        ASSERT_EQ(index.size(), model.size()) << "step " << step;
        if (step % 1000 == 999) {
            for (Key k = 0; k < 300; ++k) {
                EXPECT_EQ(index.contains(k), model.count(k) == 1) << "key " << k;
                EXPECT_EQ(index.contains(k * 7919u), model.count(k * 7919u) == 1);
            }
            const CapSignature query = randomSignature(random);
            expectSame(index.search(query, model.size()), expected(model, query, model.size()));
        }
    }
}

TEST(SignatureIndex, SearchGivesTheNearestFirstAndNoMoreThanAsked) {
    SignatureIndex index;
    EXPECT_TRUE(index.search(filled(0), 5).empty());
    EXPECT_FALSE(index.remove(3));
    for (Key key = 0; key < 50; ++key) {
        index.insert(key, filled(std::uint8_t(5 * key)));
    }
    const std::vector<SignatureIndex::Match> near = index.search(filled(100), 3);
    ASSERT_EQ(near.size(), 3u);
    EXPECT_EQ(near[0].key, 20u);
    EXPECT_EQ(near[0].distance, 0);
    EXPECT_EQ(near[0].similarity, 100);
    // 19 and 21 lie equally far: the smaller key first.
    EXPECT_EQ(near[1].key, 19u);
    EXPECT_EQ(near[2].key, 21u);
    EXPECT_LT(near[1].similarity, 100);
    EXPECT_TRUE(index.search(filled(100), 0).empty());
    EXPECT_EQ(index.search(filled(100), 1000).size(), 50u);

    // Replaced, the old signature is gone and the key is still there once.
    index.insert(20, filled(255));
    EXPECT_EQ(index.size(), 50u);
    EXPECT_NE(index.search(filled(100), 1)[0].key, 20u);
    EXPECT_EQ(index.search(filled(255), 1)[0].key, 20u);
}

TEST(SignatureIndex, SimilarityFallsWithDistanceFromAHundredToNothing) {
    EXPECT_EQ(similarityOf(0), 100);
    int previous = 100;
    for (int d = 0; d <= 10000; d += 250) {
        EXPECT_LE(similarityOf(d), previous) << d;
        previous = similarityOf(d);
    }
    EXPECT_EQ(similarityOf(1000000), 0);
}

} // namespace
} // namespace dovra::scan
