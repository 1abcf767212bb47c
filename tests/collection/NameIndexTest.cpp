// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/NameIndex.h"

#include "NameReference.h"
#include "collection/Windows1252.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace dovra {
namespace {

// Both fields are stored as Windows-1252, the bytes the index folds, so umlauts in the literals
// must be converted.
CapFields cap(const char* nameUtf8, const char* countryUtf8 = "Deutschland") {
    CapFields fields;
    fields.name = windows1252FromUtf8(nameUtf8);
    fields.country = windows1252FromUtf8(countryUtf8);
    return fields;
}

// Each record goes in at position count(), so positions follow the order of caps.
CapCollection collectionOf(const std::vector<CapFields>& caps) {
    CapCollection collection;
    for (const CapFields& fields : caps) {
        collection.insertForBuilding(collection.count()).assign(fields);
    }
    return collection;
}

// The names of the answer, best first, in UTF-8 only where the test needs no umlaut.
std::vector<std::string> namesFound(const CapCollection& collection,
                                    const std::vector<NameIndex::Similar>& found) {
    std::vector<std::string> names;
    for (const NameIndex::Similar& similar : found) {
        // Names come back as stored, in Windows-1252, hence the \xFC-style escapes in
        // expectations.
        names.emplace_back(collection.recordAt(similar.position)->name());
    }
    return names;
}

// Built once and shared; it mixes spellings with and without umlauts and several names beginning
// with Bitburger.
const std::vector<CapFields>& realisticCaps() {
    static const std::vector<CapFields> caps = {
        cap("Bitburger Radler"),
        cap("Bit Pils"),
        cap("Warsteiner Pils"),
        cap("Berliner Kindl"),
        cap("Bitterbier"),
        cap("Bitburger Premium Pils"),
        cap("Pilsner Urquell", "Tschechien"),
        cap("Bitburger"),
        cap("Krombacher Pils"),
        cap("Bitburger Pils"),
        cap("Würzburger Hofbräu"),
        cap("Löwenbräu Export"),
        cap("Pils"),
        cap("Bitburger Pils Alkoholfrei"),
        cap("Wuerzburger Hofbraeu Maerzen"),
        cap("Hofbrau Dunkel"),
    };
    return caps;
}

// Each typed name puts the one record meant first, typed as a collector types it.
TEST(NameIndex, PutsTheMeantNameFirst) {
    const CapCollection collection = collectionOf(realisticCaps());
    const NameIndex index(collection);
    // The percent is 200 times the shared letters over all letters of both sides, rounded up:
    // "bitbruger pils" shares 8 + 4 of 26, giving 93; "Bitburgr Pils" 12 of 25, 96; "Warsteiner"
    // 10 of 24, 84.
    const struct {
        const char* typedUtf8;
        const char* first;
        int percent;
    } cases[] = {
        {"Bitburger Pils", "Bitburger Pils", 100},
        {"BITBURGER PILS", "Bitburger Pils", 100},
        {"bitburger pils", "Bitburger Pils", 100},
        {"Pils Bitburger", "Bitburger Pils", 100},
        {"bitbruger pils", "Bitburger Pils", 93}, // two letters swapped
        {"Bitburgr Pils", "Bitburger Pils", 96},  // one missing
        {"Bitburger Pils ", "Bitburger Pils", 100},
        {"Wuerzburger Hofbraeu", "W\xFCrzburger Hofbr\xE4u", 100},
        {"Wurzburger Hofbrau", "W\xFCrzburger Hofbr\xE4u", 100},
        {"Würzburger Hofbräu Märzen", "Wuerzburger Hofbraeu Maerzen", 100},
        {"Loewenbraeu Export", "L\xF6wenbr\xE4u Export", 100},
        {"Warsteiner", "Warsteiner Pils", 84},
        {"Hofbräu Dunkel", "Hofbrau Dunkel", 100},
    };
    for (const auto& c : cases) {
        const std::vector<NameIndex::Similar> found =
            index.similar(windows1252FromUtf8(c.typedUtf8), "");
        ASSERT_FALSE(found.empty()) << c.typedUtf8;
        EXPECT_EQ(namesFound(collection, found).front(), c.first) << c.typedUtf8;
        EXPECT_EQ(found.front().percent, c.percent) << c.typedUtf8;
        // Every later answer scores strictly below the first and no higher than the one before it.
        for (std::size_t i = 1; i < found.size(); ++i) {
            EXPECT_LT(found[i].percent, found.front().percent) << c.typedUtf8 << " " << i;
            EXPECT_LE(found[i].percent, found[i - 1].percent) << c.typedUtf8 << " " << i;
        }
    }
}

// The last word, while the text still ends in it, is a beginning; once a blank follows, a word.
TEST(NameIndex, LastWordAsTypedSoFar) {
    const CapCollection collection = collectionOf(realisticCaps());
    const NameIndex index(collection);
    // "Bitbu" still ends in a word, so it is matched as a beginning: the five names starting with
    // Bitburger; "Bit Pils" and "Bitterbier" are two steps off where five letters allow one.
    const std::vector<std::string> bitbu = namesFound(collection, index.similar("Bitbu", ""));
    ASSERT_EQ(bitbu.size(), 5u);
    EXPECT_EQ(bitbu.front(), "Bitburger");
    for (const std::string& name : bitbu) {
        EXPECT_EQ(name.substr(0, 9), "Bitburger");
    }
    // The swap of r and u counts one step, still within the one allowed.
    EXPECT_EQ(namesFound(collection, index.similar("Bitbru", "")).front(), "Bitburger");
    // With a blank behind it, "bitbu" must match a whole word, and none lies within one step.
    EXPECT_TRUE(index.similar("Bitbu ", "").empty());
    const std::vector<std::string> pils = namesFound(collection, index.similar("Pils", ""));
    EXPECT_EQ(pils.front(), "Pils");
    // "Pilsner Urquell" is found through its beginning while "Pils" is being typed, but not once a
    // blank follows, as "pilsner" is three letters longer.
    EXPECT_NE(std::find(pils.begin(), pils.end(), "Pilsner Urquell"), pils.end());
    const std::vector<std::string> pilsDone = namesFound(collection, index.similar("Pils ", ""));
    EXPECT_EQ(std::find(pilsDone.begin(), pilsDone.end(), "Pilsner Urquell"), pilsDone.end());
}

TEST(NameIndex, NoWordsNoAnswer) {
    const CapCollection collection = collectionOf(realisticCaps());
    const NameIndex index(collection);
    // Each of these folds to no word, so there is no answer whatever the country.
    for (const char* typed : {"", " ", " .,-!", "\x80"}) {
        EXPECT_TRUE(index.similar(typed, "Deutschland").empty()) << typed;
    }
    // A limit of 0 returns nothing even though matches exist.
    EXPECT_TRUE(index.similar("Bitburger", "", 0).empty());
    EXPECT_TRUE(index.similar("Guinness", "").empty());
}

// A chosen country lifts its caps above equally named others without hiding them; equal
// answers come by position, and the limit cuts behind the best.
TEST(NameIndex, CountryThenPosition) {
    const CapCollection collection = collectionOf({
        cap("Bitburger Pils", "Belgien"),
        cap("Bitburger Pils", "Deutschland"),
        cap("Bitburger Pils", "Belgien"),
        cap("Bitburger Pils", "Deutschland"),
        cap("Kloster Pils", "Deutschland"),
        cap("Bitburger Radler", "Belgien"),
    });
    const NameIndex index(collection);
    // "Bitburger Radler" shares 2 * 9 of 2 * (13 + 15) letters, "Kloster Pils" 2 * 4 of
    // 2 * (13 + 11); a country chosen, the name makes nine tenths.
    using S = NameIndex::Similar;
    EXPECT_EQ(index.similar("Bitburger Pils", ""),
              (std::vector<S>{{0, 100}, {1, 100}, {2, 100}, {3, 100}, {5, 65}, {4, 34}}));
    // A chosen country keeps nine tenths of each name score and adds ten points on a match,
    // compared as folded words, so "deutschland" matches: Radler in Belgien falls to 58, Kloster
    // Pils in Deutschland rises to 40; with Tschechien all four fall to 90 and the limit keeps the
    // first positions.
    EXPECT_EQ(index.similar("Bitburger Pils", "deutschland"),
              (std::vector<S>{{1, 100}, {3, 100}, {0, 90}, {2, 90}, {5, 58}, {4, 40}}));
    EXPECT_EQ(index.similar("Bitburger Pils", "Belgien", 3),
              (std::vector<S>{{0, 100}, {2, 100}, {1, 90}}));
    EXPECT_EQ(index.similar("Bitburger Pils", "Tschechien", 2), (std::vector<S>{{0, 90}, {1, 90}}));
}

// Works out `queries` after every change through the collection's own operations, the index
// hearing of them as a listener, and holds the answers against the plain reference.
class FollowsChanges : public testing::Test {
protected:
    // ASSERT_EQ returns from this helper at the first differing query, skipping the rest; `after`
    // names the step in the message.
    void expectReferenceAnswers(const char* after) {
        for (const auto& [typed, country] : queries) {
            ASSERT_EQ(index.similar(typed, country),
                      reference::similarNames(collection, typed, country))
                << after << ": " << typed << " / " << country;
        }
    }

    // The queries cover a swap typo, an umlaut spelled two ways, words in reverse order ending in
    // a beginning, a two-letter beginning and more words than any name holds.
    std::vector<std::pair<std::string, std::string>> queries = {
        {"Bitburger Pils", ""},
        {"bitbruger", "Deutschland"},
        {windows1252FromUtf8("Hofbraeu Märzen"), ""},
        {"Pils Krom", windows1252FromUtf8("Österreich")},
        {"Bi", ""},
        {"Kloster Andechs Dunkel Hell Pils Export Radler", "Belgien"},
    };
    // Each test starts from the same sixteen records, the index built before any subscription.
    CapCollection collection = collectionOf(realisticCaps());
    NameIndex index{collection};
};

TEST_F(FollowsChanges, RandomChanges) {
    // Subscribed, the index hears of each change the collection makes.
    collection.subscribe(&index);
    const std::vector<const char*> names = {"Bitburger Pils",
                                            "Bitbruger Pils",
                                            "Krombacher Pils",
                                            "Hofbräu Märzen",
                                            "Hofbraeu Maerzen",
                                            "Kloster Andechs Hell",
                                            "Bit",
                                            "Pils Pils",
                                            "Öttinger Export",
                                            "",
                                            "Bière Blanche",
                                            "Bitburger  Radler"};
    const std::vector<const char*> countries = {"Deutschland", "Belgien", "Österreich",
                                                "oesterreich", ""};
    // A fixed seed makes the 300 steps repeat alike on every run.
    std::mt19937 random(11);
    const auto some = [&](const std::vector<const char*>& from) {
        return from[random() % from.size()];
    };
    const auto someCap = [&] { return cap(some(names), some(countries)); };
    // Only the last change may be an open taken back.
    std::optional<CapCollection::Taken> lastOpen;
    for (int step = 0; step < 300; ++step) {
        // position(1) may point one past the last record, so inserts can append; position(0) only
        // hits existing records and needs a nonempty collection.
        const auto position = [&](int more) {
            return static_cast<std::int32_t>(random() % (collection.count() + more));
        };
        // 0 inserts, 1 removes, 3 takes a loaded collection and 4 gives the last one back; 4 with
        // nothing open falls through to assign like 2, and an empty collection forces an insert.
        const unsigned change = random() % 5;
        if (change == 4 && lastOpen) {
            collection.giveBack(*lastOpen);
        } else if (change == 3) {
            std::vector<CapFields> caps(random() % 4 + 1);
            for (CapFields& fields : caps) {
                fields = someCap();
            }
            // Checked right after the take; the continue skips the reset below, so the next step
            // may still give it back.
            lastOpen = collection.takeLoaded(collectionOf(caps));
            expectReferenceAnswers(("open at step " + std::to_string(step)).c_str());
            continue;
        } else if (change == 0 || collection.count() == 0) {
            CapCollection::Detached record = collection.makeDetached(someCap());
            collection.attachAt(position(1), record);
        } else if (change == 1) {
            collection.removeAt(position(0));
        } else {
            collection.assign(position(0), someCap());
        }
        // Any other change ends the chance to give back the last take.
        lastOpen.reset();
        expectReferenceAnswers(("step " + std::to_string(step)).c_str());
    }
    collection.unsubscribe(&index);
}

// Names that no record holds any more are dropped once they outnumber the others: the index
// built anew inside a remove answers as before.
TEST_F(FollowsChanges, ManyNamesGone) {
    collection.subscribe(&index);
    // Inserting at the middle shifts the positions of all later records each time.
    for (int i = 0; i < 3000; ++i) {
        const std::string name = "Brauerei " + std::to_string(i) + (i % 2 ? " Pils" : " Hell");
        CapCollection::Detached record = collection.makeDetached(cap(name.c_str()));
        collection.attachAt(collection.count() / 2, record);
    }
    queries.emplace_back("Brauerei 12", "");
    expectReferenceAnswers("inserts");
    // Measured with 3016 records; 2900 removals leave 116, so names no record holds outnumber the
    // rest.
    const std::size_t memoryBefore = index.memoryBytes();
    for (int i = 0; i < 2900; ++i) {
        collection.removeAt((i * 7) % collection.count());
    }
    expectReferenceAnswers("removes");
    EXPECT_LT(index.memoryBytes(), memoryBefore);
    // An explicit limit of 200 compares a longer answer list among the many similar "Brauerei"
    // names.
    EXPECT_EQ(index.similar("Brauerei 12", "", 200),
              reference::similarNames(collection, "Brauerei 12", "", 200));
    collection.unsubscribe(&index);
}

// Unsubscribed here, the index does not hear of the assign; rebuild must bring it in line from the
// collection itself.
TEST_F(FollowsChanges, Rebuild) {
    collection.assign(3, cap("Warsteiner Premium"));
    index.rebuild();
    expectReferenceAnswers("rebuild");
}

} // namespace
} // namespace dovra
