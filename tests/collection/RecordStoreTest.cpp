// SPDX-License-Identifier: GPL-3.0-or-later
// Records keep their texts packed in their block's arena: edits append and leave garbage, saves
// free it, and files read aside join and leave whole. The collection must behave as if every
// record owned its own strings.
#include "collection/CapCollection.h"
#include "collection/CollectionWriter.h"
#include "reference/RecordLines.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace dovra {
namespace {

using reference::appendRecordLine;

using namespace std::string_literals;

// Saved as the save command does: the garbage of edits goes first.
std::string saved(CapCollection& collection) {
    collection.compactTexts();
    std::string file;
    EXPECT_TRUE(writeCollection(collection, [&](std::string_view block) {
        file += block;
        return true;
    }));
    return file;
}

std::string linesOf(const std::vector<CapFields>& records) {
    std::string file;
    for (const CapFields& record : records) {
        appendRecordLine(record, file);
    }
    return file;
}

// Texts made longer and shorter, emptied, taken from other records (also from the same record),
// records deleted and added: after every round the saved bytes are exactly those of plain
// records that went through the same steps. Saving compacts, so the rounds also check that the
// texts survive being moved.
TEST(RecordStore, EditsLongerAndShorterSaveByteExact) {
    std::mt19937 random(7);
    const auto draw = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const auto someText = [&] {
        // Short and long, so lengths need one, two and three bytes; never ";" or a line break.
        const int length = draw(0, 3) == 0 ? draw(0, 20000) : draw(0, 40);
        std::string text(static_cast<std::size_t>(length), ' ');
        for (char& c : text) {
            c = static_cast<char>(draw('A', 'z'));
        }
        return text;
    };
    CapCollection collection;
    std::vector<CapFields> model;
    for (int i = 0; i < 200; ++i) {
        CapRecord& record = collection.insertForBuilding(i);
        record.setTotalNumber(i);
        model.push_back({.totalNumber = i});
        if (i % 3) {
            record.setName(someText());
            model.back().name = std::string(record.name());
        }
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        for (int step = 0; step < 3000; ++step) {
            const auto at = static_cast<std::int32_t>(draw(0, collection.count() - 1));
            const auto field = static_cast<TextField>(draw(0, 4));
            CapRecord& record = *collection.recordForBuilding(at);
            CapFields& plain = model[static_cast<std::size_t>(at)];
            switch (draw(0, 9)) {
            case 0: { // a view of any record's text, this one's included
                const auto from = static_cast<std::int32_t>(draw(0, collection.count() - 1));
                const auto source = static_cast<TextField>(draw(0, 4));
                const std::string_view text = collection.recordAt(from)->text(source);
                plain.text(field) =
                    model[static_cast<std::size_t>(from)].text(source).substr(0, text.size() / 2);
                record.setText(field, text.substr(0, text.size() / 2));
                break;
            }
            case 1:
                collection.removeAt(at);
                model.erase(model.begin() + at);
                collection.insertForBuilding(at).setDamage("neu");
                model.insert(model.begin() + at, {.damage = "neu"});
                break;
            case 2:
                record.setText(field, "");
                plain.text(field).clear();
                break;
            default: {
                const std::string text = someText();
                record.setText(field, text);
                plain.text(field) = text;
            }
            }
        }
        ASSERT_EQ(saved(collection), linesOf(model));
        ASSERT_EQ(saved(collection), linesOf(model)) << "once more, after the compaction";
    }
}

std::string namesOf(const CapCollection& collection) {
    std::string names;
    for (const CapRecord& record : collection) {
        names += record.name();
    }
    return names;
}

CapCollection collectionOf(const std::string& names) {
    CapCollection collection;
    for (const char name : names) {
        collection.insertForBuilding(collection.count()).setName(std::string(1, name));
    }
    return collection;
}

TEST(RecordStore, ALoadedCollectionJoinsAndCanBeGivenBack) {
    // Nothing before; records that fit into the room of the loaded order; more than fit.
    for (const std::string& before : {""s, "XY"s, "abcdefghijklmnopqrstuvwxyz"s}) {
        SCOPED_TRACE(before);
        CapCollection collection = collectionOf(before);
        const CapRecord* first = collection.recordAt(0);
        CapCollection loaded = collectionOf("ABC");
        const CapRecord* b = loaded.recordAt(1);

        const CapCollection::Taken taken = collection.takeLoaded(std::move(loaded));
        EXPECT_EQ(namesOf(collection), "A" + before + "BC");
        EXPECT_EQ(collection.recordAt(static_cast<std::int32_t>(before.size()) + 1), b)
            << "records never move";
        EXPECT_EQ(loaded.count(), 0);

        collection.giveBack(taken);
        EXPECT_EQ(namesOf(collection), before);
        EXPECT_EQ(collection.recordAt(0), first);
        // The collection goes on as before: new records, texts, a save.
        collection.insertForBuilding(collection.count()).setName("Z");
        EXPECT_EQ(namesOf(collection), before + "Z");
        EXPECT_EQ(saved(collection), linesOf([&] {
                      std::vector<CapFields> plain;
                      for (const char name : before + "Z") {
                          plain.push_back({.name = std::string(1, name)});
                      }
                      return plain;
                  }()));
    }
}

TEST(RecordStore, ManyBlocksOfRecords) {
    // More records than one block holds, so records come from several blocks and texts from
    // several arenas; a deleted record's place is used again.
    constexpr std::int32_t count = 300'000;
    for (const std::size_t firstTextBytes : {std::size_t{0}, std::size_t{2} << 20}) {
        SCOPED_TRACE(firstTextBytes);
        RecordStore store;
        store.expectTextBytesPerBlock(firstTextBytes);
        CapCollection collection({}, std::move(store));
        for (std::int32_t i = 0; i < count; ++i) {
            CapRecord& record = collection.insertForBuilding(i);
            record.setCapNumber(i);
            record.setCountry(i % 2 ? "Belgien" : "");
        }
        const CapRecord* second = collection.recordAt(1);
        const CapRecord* first = collection.recordAt(0);
        collection.removeAt(0);
        CapRecord& again = collection.insertForBuilding(0);
        EXPECT_EQ(&again, first) << "the deleted record's place";
        EXPECT_EQ(again.fields(), CapFields{});
        again.setCapNumber(0);
        EXPECT_EQ(collection.recordAt(1), second);
        for (const std::int32_t i : {1, 2, 150'000, count - 1}) {
            const CapRecord& record = *collection.recordAt(i);
            EXPECT_EQ(record.capNumber(), i);
            EXPECT_EQ(record.country(), i % 2 ? "Belgien" : "") << i;
        }
    }
}

// A block reserved ahead holds the records that come once the filling block is full, and their
// texts start in the memory reserved for them; a reservation nobody used goes back.
TEST(RecordStore, TheNextBlockUsesTheMemoryReservedForIt) {
    RecordStore store;
    store.expectTextBytesPerBlock(std::size_t{4} << 20);
    const std::uint32_t first = store.newRecord();
    for (std::size_t i = 1; i < RecordBlock::capacity; ++i) {
        store.record(store.newRecord()).setCapNumber(static_cast<std::int32_t>(i));
    }
    const RecordBlock::Reserved* next = store.reserveNextBlock();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(store.reserveNextBlock(), next) << "reserved once";
    char* const records = next->records.data();
    char* const texts = next->texts.data();
    const std::size_t textBytes = next->texts.size();
    EXPECT_EQ(textBytes, std::size_t{4} << 20);

    CapRecord& record = store.record(store.newRecord());
    record.setName("Pils");
    record.setCountry("Belgien");
    EXPECT_EQ(reinterpret_cast<char*>(&RecordBlock::of(record)), records);
    EXPECT_EQ(RecordBlock::of(record).arenaRoom().start, texts);
    EXPECT_GE(record.name().data(), texts);
    EXPECT_LT(record.name().data(), texts + textBytes);
    EXPECT_EQ(record.name(), "Pils");
    EXPECT_EQ(record.country(), "Belgien");
    EXPECT_EQ(store.record(first).capNumber(), 0) << "the first block's records stay";

    const RecordBlock::Reserved* unused = store.reserveNextBlock();
    ASSERT_NE(unused, nullptr);
    EXPECT_NE(unused->records.data(), records);
    char* const unusedRecords = unused->records.data();
    char* const unusedTexts = unused->texts.data();
    store = RecordStore();
    unsigned char resident = 0;
    EXPECT_NE(::mincore(unusedRecords, 4096, &resident), 0) << "still mapped";
    EXPECT_NE(::mincore(unusedTexts, 4096, &resident), 0) << "still mapped";
}

} // namespace
} // namespace dovra
