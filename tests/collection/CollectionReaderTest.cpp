// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/CollectionReader.h"

#include "ResidentBytes.h"
#include "collection/LargeArrays.h"
#include "reference/LineSplitter.h"
#include "reference/RecordLines.h"
#include "support/FailingAllocations.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <new>
#include <span>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace dovra {
namespace {

using reference::LineSplitter;
using reference::readRecordLine;

using namespace std::string_literals;

// A file in memory holding the bytes, read from its start.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& bytes)
        : descriptor_(::memfd_create("lines", MFD_CLOEXEC)) {
        EXPECT_GE(descriptor_, 0);
        EXPECT_EQ(::write(descriptor_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
        ::lseek(descriptor_, 0, SEEK_SET);
    }
    ~MemoryFile() { ::close(descriptor_); }
    int descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

struct Read {
    std::vector<CapFields> records;      // the collection afterwards, in order
    std::vector<CapFields> told;         // the record callback's fields
    std::vector<std::uint64_t> consumed; // and its progress
    std::vector<std::string> countries;  // the country callback
};

CapFields fieldsOf(const RecordLine& line) {
    CapFields fields;
    fields.setNumber = line.setNumber;
    fields.capNumber = line.capNumber;
    fields.totalNumber = line.totalNumber;
    fields.name = line.texts[TextField::Name];
    fields.foundDate = line.texts[TextField::FoundDate];
    fields.country = line.texts[TextField::Country];
    fields.damage = line.texts[TextField::Damage];
    fields.imagePath = line.texts[TextField::ImagePath];
    return fields;
}

std::vector<CapFields> recordsOf(const CapCollection& collection) {
    std::vector<CapFields> records;
    for (const CapRecord& record : collection) {
        records.push_back(record.fields());
    }
    return records;
}

CollectionReadCallbacks callbacksInto(Read& read) {
    CollectionReadCallbacks callbacks;
    callbacks.record = [&read](const RecordLine& fields, std::uint64_t consumed) {
        read.told.push_back(fieldsOf(fields));
        read.consumed.push_back(consumed);
    };
    callbacks.country = [&read](std::string_view country) { read.countries.emplace_back(country); };
    return callbacks;
}

Read readWith(const std::string& bytes, std::uint64_t size, const CollectionReadOptions& options,
              CapCollection collection = {}) {
    MemoryFile file(bytes);
    Read read;
    readCollectionFile(file.descriptor(), size, collection, callbacksInto(read), options);
    read.records = recordsOf(collection);
    return read;
}

// The same file read into a collection of its own, as an open does before it joins.
Read readAside(const std::string& bytes, std::uint64_t size, const CollectionReadOptions& options) {
    MemoryFile file(bytes);
    Read read;
    read.records =
        recordsOf(readCollectionAside(file.descriptor(), size, callbacksInto(read), options));
    return read;
}

// What the line splitter and the plain field split make of the whole file as one block.
Read expectedOf(const std::string& bytes, std::uint64_t size) {
    Read read;
    LineSplitter splitter;
    const auto onLine = [&](std::string_view line) {
        CapFields fields;
        readRecordLine(line, fields);
        read.records.push_back(fields);
        read.consumed.push_back(splitter.consumed());
        const std::size_t count = read.records.size();
        if (count == 1 || read.records[count - 2].country != fields.country) {
            read.countries.push_back(fields.country);
        }
    };
    splitter.feed(std::string_view(bytes).substr(0, size), onLine);
    splitter.finish(onLine);
    read.told = read.records;
    return read;
}

void expectSame(const Read& got, const Read& expected) {
    EXPECT_EQ(got.records, expected.records);
    EXPECT_EQ(got.told, expected.told);
    EXPECT_EQ(got.consumed, expected.consumed);
    EXPECT_EQ(got.countries, expected.countries);
}

std::string manyLines(int count) {
    const char* countries[] = {"Belgien", "Belgien", "\xD6sterreich", "", "Deutschland"};
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        bytes += std::to_string(i / 40 + 1) + ";" + std::to_string(i % 40 + 1) + ";" +
                 std::to_string(i + 1) + ";Pils " + std::to_string(i % 977) + ";01.02.1999;" +
                 countries[i % 5] + ";" + (i % 11 == 0 ? "Rost" : "") + ";C:\\Bilder\\" +
                 std::to_string(i) + ".png";
        bytes += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
        if (i % 97 == 0) {
            bytes += std::string(300, 'x') + ";;;lang\r\n"; // spans small blocks
        }
    }
    return bytes;
}

struct Content {
    const char* what;
    std::string bytes;
    std::size_t records; // as counted by hand
};

TEST(CollectionReader, SameRecordsAsOneBlockForEveryBlockSize) {
    const Content contents[] = {
        {"an empty file", "", 0},
        {"no break at the end", "1;2;3;A;d;Land;;p\r\n4;5;6;B", 2},
        {"empty lines make empty records", "\r\n\n\r1;1;1;A\r\n\r\n", 5},
        {"CR LF split across blocks, NUL ends a line", "1;1;1;A\r\n2;2;2;B\0x\r\n"s, 3},
        {"fields past the eighth and missing ones", "1;2;3;a;b;c;d;e;f;g\n;;\n7", 3},
        {"a thousand lines of every break", manyLines(1000), 1000 + 11},
    };
    for (const Content& content : contents) {
        const Read expected = expectedOf(content.bytes, content.bytes.size());
        EXPECT_EQ(expected.records.size(), content.records) << content.what;
        for (const std::size_t blockSize : {1, 2, 3, 7, 64, 257, 4096, 1 << 20}) {
            SCOPED_TRACE(std::string(content.what) + ", blocks of " + std::to_string(blockSize));
            expectSame(readWith(content.bytes, content.bytes.size(), {blockSize}), expected);
            expectSame(readAside(content.bytes, content.bytes.size(), {blockSize}), expected);
        }
    }
}

TEST(CollectionReader, AFileOfMegabytesFillsBlocksAsOneOfKilobytesDoes) {
    // More records than one block holds, with texts enough that each block's arena starts
    // large and grows from there.
    const std::string bytes = manyLines(150'000);
    ASSERT_GT(bytes.size(), std::size_t{8} << 20);
    const Read expected = expectedOf(bytes, bytes.size());
    for (const std::size_t blockSize : {std::size_t{4096}, std::size_t{128} << 10}) {
        SCOPED_TRACE(blockSize);
        expectSame(readWith(bytes, bytes.size(), {blockSize}), expected);
    }
}

// Blocks whose texts outgrow the room first mapped for them, so that the texts move while
// their pages are being faulted in ahead of them.
TEST(CollectionReader, TextsThatOutgrowTheirFirstRoomReadTheSame) {
    std::string bytes;
    for (int i = 0; i < 140'000; ++i) {
        bytes += "1;" + std::to_string(i) + ";7;" + std::string(150 + i % 50, 'a' + i % 26) +
                 ";;Belgien;;" + std::to_string(i) + ".png\n";
    }
    ASSERT_GT(bytes.size(), std::size_t{20} << 20);
    expectSame(readWith(bytes, bytes.size(), {std::size_t{128} << 10}),
               expectedOf(bytes, bytes.size()));
}

// Long texts first make the texts to come look many; the lines after them have none. The
// memory faulted in ahead for them must go back once the file is read.
TEST(CollectionReader, NoMemoryStaysFaultedInForTextsThatNeverCame) {
    std::string bytes;
    for (int i = 0; i < 10'000; ++i) {
        bytes += "1;" + std::to_string(i) + ";1;" + std::string(500, 'n') + "\n";
    }
    for (int i = 0; i < 1'000'000; ++i) {
        bytes += "2;3;4\n";
    }
    CapCollection collection;
    MemoryFile file(bytes);
    readCollectionFile(file.descriptor(), bytes.size(), collection, {});
    ASSERT_EQ(collection.count(), 1'010'000);
    ASSERT_GE(RecordBlock::of(*collection.recordAt(0)).arenaRoom().used, 2 * hugePageBytes);
    // Each block in turn: in a collection read into an empty one, collection order is block
    // order.
    for (std::int32_t first = 0; first < collection.count();
         first += static_cast<std::int32_t>(RecordBlock::capacity)) {
        SCOPED_TRACE(first);
        const MemoryRoom room = RecordBlock::of(*collection.recordAt(first)).arenaRoom();
        const auto usedEnd = reinterpret_cast<std::uintptr_t>(room.start + room.used);
        const char* pastTexts = reinterpret_cast<const char*>((usedEnd + hugePageBytes - 1) /
                                                              hugePageBytes * hugePageBytes);
        if (pastTexts < room.start + room.mapped) {
            EXPECT_EQ(residentBytes(pastTexts, room.start + room.mapped), 0u)
                << "of " << room.mapped - static_cast<std::size_t>(pastTexts - room.start)
                << " bytes past the texts";
        }
    }
}

TEST(CollectionReader, ReadsOnlyTheSizeGiven) {
    const std::string bytes = manyLines(300);
    const std::uint64_t size = bytes.size() / 2 + 5; // most likely in the middle of a line
    const Read read = readWith(bytes, size, {64});
    expectSame(read, expectedOf(bytes, size));
    EXPECT_LT(read.records.size(), 200u);
}

TEST(CollectionReader, JoinsTheRecordsAsTakeLoadedPlacesThem) {
    CapCollection before;
    before.insertForBuilding(0).setName("alt1");
    before.insertForBuilding(1).setName("alt2");
    const Read read =
        readWith("1;1;1;neu1\r\n2;2;2;neu2\r\n3;3;3;neu3", 40, {8}, std::move(before));
    std::vector<std::string> names;
    for (const CapFields& record : read.records) {
        names.push_back(record.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"neu1", "alt1", "alt2", "neu2", "neu3"}));
}

// Counts what the collection announces, without allocating while memory is made to fail.
struct InsertCount : CollectionListener {
    int inserts = 0;
    int others = 0;
    void recordsInserted(std::span<const PositionRange>) override { ++inserts; }
    void recordsRemoved(std::span<const PositionRange>) override { ++others; }
    void recordsChanged(PositionRange) override { ++others; }
    void totalNumbersChanged() override { ++others; }
};

// However memory runs out, the read throws std::bad_alloc and the collection is as before, with
// nothing announced that did not happen.
TEST(CollectionReader, ALackOfMemoryAnywhereChangesNothing) {
    const std::string bytes = manyLines(3000);
    MemoryFile file(bytes);
    int failures = 0;
    for (const long after : {0L, 1L, 2L, 5L, 9L, 20L, 100L, 1000L, 3000L}) {
        SCOPED_TRACE("allocation " + std::to_string(after));
        CapCollection collection;
        collection.insertForBuilding(0).assign(
            {.setNumber = 7, .capNumber = 8, .totalNumber = 9, .name = "alt", .country = "Land"});
        collection.insertForBuilding(1).setName("zwei");
        const std::vector<CapFields> before = recordsOf(collection);
        InsertCount heard;
        collection.subscribe(&heard);
        ::lseek(file.descriptor(), 0, SEEK_SET);
        CollectionReadCallbacks callbacks;
        std::vector<std::string> seen; // the caller allocates too
        callbacks.country = [&](std::string_view country) { seen.emplace_back(country); };
        bool threw = false;
        test::failAllocationAfter(after);
        try {
            readCollectionFile(file.descriptor(), bytes.size(), collection, callbacks, {512});
        } catch (const std::bad_alloc&) {
            threw = true;
        }
        test::failAllocationAfter(-1);
        if (threw) {
            ++failures;
            EXPECT_EQ(recordsOf(collection), before);
            EXPECT_EQ(heard.inserts, 0);
        } else {
            // The countdown never reached zero, or hit the room asked for ahead, which is only
            // a guess: the whole file must then be there.
            EXPECT_EQ(collection.count(), 2 + 3000 + 31);
            EXPECT_EQ(heard.inserts, 1);
        }
        EXPECT_EQ(heard.others, 0);
        collection.unsubscribe(&heard);
    }
    EXPECT_GE(failures, 5); // most countdowns hit
}

} // namespace
} // namespace dovra
