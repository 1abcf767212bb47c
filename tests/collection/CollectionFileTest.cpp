// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/CollectionWriter.h"
#include "collection/NumberText.h"
#include "collection/RecordLineScanner.h"
#include "reference/RecordLines.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace dovra {
namespace {

using reference::appendRecordLine;
using reference::readRecordLine;

using namespace std::string_literals;

// Expected values for numbers that read past the 32-bit range and are held there, and for the
// extremes written back in full.
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();

// ---- Fields ----

CapFields record(std::int32_t setNumber, std::int32_t capNumber, std::int32_t totalNumber,
                 std::string name, std::string foundDate, std::string country, std::string damage,
                 std::string imagePath) {
    // Takes the eight fields in the order a line holds them (set, cap, total, name, found date,
    // country, damage, picture path), so each table row below reads like the line beside it.
    return {.setNumber = setNumber,
            .capNumber = capNumber,
            .totalNumber = totalNumber,
            .name = std::move(name),
            .foundDate = std::move(foundDate),
            .country = std::move(country),
            .damage = std::move(damage),
            .imagePath = std::move(imagePath)};
}

// Each case is read twice: into default fields, and into a record already holding nonzero numbers
// and non-empty texts. Both must give the same result, so a field the line lacks is reset rather
// than left over.
TEST(ReadRecordLine, FieldsInTheirPlaces) {
    // What each line must read as. A number field stops at its first non-digit and gives 0 when no
    // digit comes first. For example, " \t7" gives 7, "+7" gives 7, "7a" gives 7, but "\"5\""
    // gives 0. A value past 32 bits is held at the nearest end, so 99999999999 gives int32Max.
    const struct {
        const char* what;
        std::string line;
        CapFields expected;
    } cases[] = {
        {"foundDate stands before country", "12;3;40;Pils;05.04.2008;Belgien;;C:\\Bilder\\pils.png",
         record(12, 3, 40, "Pils", "05.04.2008", "Belgien", "", "C:\\Bilder\\pils.png")},
        {"missing fields are 0 or empty", "5;6", record(5, 6, 0, "", "", "", "", "")},
        {"an empty line is an empty record", "", record(0, 0, 0, "", "", "", "", "")},
        {"only separators", ";;;;;;;", record(0, 0, 0, "", "", "", "", "")},
        {"fields after the eighth are ignored", "1;2;3;a;b;c;d;e;f;g",
         record(1, 2, 3, "a", "b", "c", "d", "e")},
        {"an eighth separator ends the picture path", "1;2;3;a;b;c;d;e;",
         record(1, 2, 3, "a", "b", "c", "d", "e")},
        {"numbers after blanks, with plus, before letters", " \t7;+7;7a",
         record(7, 7, 7, "", "", "", "", "")},
        {"negative number, quoted number, no digits", "-3;\"5\";x",
         record(-3, 0, 0, "", "", "", "", "")},
        {"a byte-order mark spoils the first number",
         "\xEF\xBB\xBF"
         "5;1;2",
         record(0, 1, 2, "", "", "", "", "")},
        {"texts keep blanks, quotes and high bytes", "1;2;3; \"Br\xE4u\" ;x ;\t;\xA0;\"",
         record(1, 2, 3, " \"Br\xE4u\" ", "x ", "\t", "\xA0", "\"")},
        {"numbers beyond 32 bits stop at the ends", "99999999999;-99999999999;2147483647",
         record(int32Max, int32Min, int32Max, "", "", "", "", "")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CapFields fresh;
        readRecordLine(c.line, fresh);
        EXPECT_EQ(fresh, c.expected);
        // A record of a collection that already holds something: all eight are stored.
        CapCollection collection;
        // On an empty collection, position 0 is the only place to insert.
        CapRecord& used = collection.insertForBuilding(0);
        // Every field gets a value that differs from every expected one, so a field the read
        // leaves untouched shows up as a mismatch.
        used.assign(record(9, 9, 9, "n", "f", "c", "d", "i"));
        readRecordLine(c.line, used);
        EXPECT_EQ(used.fields(), c.expected);
    }
}

// Separators at every place of lines of every length up to several times sixteen bytes, few or
// many of them: the fields are those between the first eight, as a plain search finds them.
TEST(ReadRecordLine, SeparatorsAtEveryPlace) {
    // A fixed seed makes any failing line come back on the next run; the trace prints it.
    std::mt19937 random(11);
    for (int round = 0; round < 4000; ++round) {
        const auto length = std::uniform_int_distribution<std::size_t>(0, 90)(random);
        // Each byte becomes a separator with chance separatorsIn in 13. At 1 about one byte in
        // thirteen is ';'; at 12, twelve in thirteen are. Lines thus range from one long field to
        // runs of empty ones.
        const int separatorsIn = std::uniform_int_distribution<int>(1, 12)(random);
        std::string line(length, 'x');
        for (char& c : line) {
            // The other bytes are digits, so the number fields hold real numbers and the number
            // parsing is exercised too.
            c = std::uniform_int_distribution<int>(0, 12)(random) < separatorsIn
                    ? ';'
                    : static_cast<char>(std::uniform_int_distribution<int>('0', '9')(random));
        }
        SCOPED_TRACE(line);
        // Fields the line runs out before stay empty strings, which matches the zero or empty
        // value a short line must give.
        std::vector<std::string> expected(8);
        std::size_t start = 0;
        for (std::size_t k = 0; k < 8; ++k) {
            const std::size_t stop = line.find(';', start);
            // With no further separator, substr with npos takes the rest of the line as the last
            // field.
            expected[k] = line.substr(start, stop == std::string::npos ? stop : stop - start);
            if (stop == std::string::npos) {
                break;
            }
            start = stop + 1;
        }
        const RecordLine split = splitRecordLine(line);
        // The expected texts go through the same numberFromText, so this checks where the split
        // falls, not how numbers are parsed.
        EXPECT_EQ(split.setNumber, numberFromText(expected[0]));
        EXPECT_EQ(split.capNumber, numberFromText(expected[1]));
        EXPECT_EQ(split.totalNumber, numberFromText(expected[2]));
        // Text fields follow the three numbers, so a text field's index k is its place in the line
        // minus three. This takes the enum values as 0 to 4 in line order.
        for (const TextField field : textFields) {
            const auto k = static_cast<std::size_t>(field);
            EXPECT_EQ(split.texts[field], expected[3 + k]) << "text " << k;
        }
    }
}

// ---- Writing ----

std::string lineOf(const CapFields& r) {
    std::string out;
    appendRecordLine(r, out);
    return out;
}

// The example line is 53 bytes: eight fields joined by seven ';' plus the CR LF, with the empty
// damage field showing as ";;".
TEST(AppendRecordLine, ExactBytes) {
    const std::string example =
        lineOf(record(12, 3, 40, "Pils", "05.04.2008", "Belgien", "", "C:\\Bilder\\pils.png"));
    EXPECT_EQ(example, "12;3;40;Pils;05.04.2008;Belgien;;C:\\Bilder\\pils.png\r\n");
    EXPECT_EQ(example.size(), 53u);

    // Default fields write three zeros and five empty texts, which still leaves all seven
    // separators.
    EXPECT_EQ(lineOf(CapFields{}), "0;0;0;;;;;\r\n");
    EXPECT_EQ(lineOf(record(-5, int32Min, int32Max, "", "", "", "", "")),
              "-5;-2147483648;2147483647;;;;;\r\n");
    // Bytes from 0x80 up are written exactly as stored, with no recoding.
    EXPECT_EQ(lineOf(record(1, 2, 3, "\xC4", "", "\xD6sterreich", "", "\x80\x81\xFF")),
              "1;2;3;\xC4;;\xD6sterreich;;\x80\x81\xFF\r\n");

    // Writing appends to what the string already holds.
    std::string out = "before\r\n";
    appendRecordLine(record(1, 2, 3, "a", "b", "c", "d", "e"), out);
    EXPECT_EQ(out, "before\r\n1;2;3;a;b;c;d;e\r\n");
}

// A ';' turns into ','. A CR LF or LF CR pair turns into one blank, and a lone CR or LF also into
// one blank. A NUL is dropped. Pairing looks at neighbouring bytes before any NUL is dropped. So
// "a\r\0\nb" keeps CR and LF apart and gives two blanks, while "a\r\n\r\nb" is two pairs and also
// gives two blanks.
TEST(AppendRecordLine, TextsThatWouldBreakTheLineAreMended) {
    const struct {
        std::string text;
        std::string written;
    } cases[] = {
        {"a;b", "a,b"},
        {";;", ",,"},
        {"a\r\nb", "a b"},
        {"a\n\rb", "a b"},
        {"a\rb", "a b"},
        {"a\nb", "a b"},
        {"a\r\rb", "a  b"},
        {"a\n\nb", "a  b"},
        {"a\r\n\r\nb", "a  b"},
        {"a\n\r\nb", "a  b"},   // LF CR, then LF
        {"a\r\n\rb", "a  b"},   // CR LF, then CR
        {"a\r\n\n\rb", "a  b"}, // CR LF, then LF CR
        {"\r\n", " "},
        {"a\0b"s, "ab"},
        {"\0"s, ""},
        {"a\r\0\nb"s, "a  b"}, // the NUL separates the CR from the LF
        {"Kratzer\r\nRost; verbogen\xE4", "Kratzer Rost, verbogen\xE4"},
    };
    using Field = std::string CapFields::*;
    // Member pointers to the five text fields let each case be tried in every text while the other
    // four stay empty.
    const Field fields[] = {&CapFields::name, &CapFields::foundDate, &CapFields::country,
                            &CapFields::damage, &CapFields::imagePath};
    for (const auto& c : cases) {
        for (std::size_t k = 0; k < std::size(fields); ++k) {
            SCOPED_TRACE(testing::Message() << testing::PrintToString(c.text) << " in text " << k);
            CapFields r;
            r.*fields[k] = c.text;
            // The expected line: three zeros, then five fields of which only the k-th holds the
            // mended text.
            std::string expected = "0;0;0";
            for (std::size_t j = 0; j < std::size(fields); ++j) {
                expected += ";" + (j == k ? c.written : "");
            }
            EXPECT_EQ(lineOf(r), expected + "\r\n");
        }
    }
}

// Long texts are checked eight bytes at a time: a byte to mend is found at every place of a word,
// and bytes that only look alike in some bits are left as they are.
TEST(AppendRecordLine, MendsAtEveryPlaceOfALongText) {
    const struct {
        std::string insert;
        std::string written;
    } cases[] = {
        {";", ","},       {"\r", " "},      {"\n", " "},      {"\r\n", " "},    {"\n\r", " "},
        {"\0"s, ""},      {"\x0E", "\x0E"}, {":", ":"},       {"<", "<"},       {"\x8D", "\x8D"},
        {"\xBB", "\xBB"}, {"\x8A", "\x8A"}, {"\xFF", "\xFF"}, {"\x7F", "\x7F"},
    };
    for (const auto& c : cases) {
        for (std::size_t length = 0; length <= 24; ++length) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string filler = std::string(length, 'k');
                CapFields r;
                r.name = filler.substr(0, at) + c.insert + filler.substr(at);
                const std::string expected =
                    "0;0;0;" + filler.substr(0, at) + c.written + filler.substr(at) + ";;;;\r\n";
                // ASSERT ends the test at the first wrong line, out of 4550 (14 cases times 325
                // places).
                ASSERT_EQ(lineOf(r), expected) << testing::PrintToString(r.name);
            }
        }
    }
}

// Names the records by their position so that order shows in the written bytes.
CapCollection numberedCollection(int count, std::size_t nameLength) {
    // Record i gets set i % 50, cap number i and total i + 1. Its name is "Kronkorken i" followed
    // by nameLength + i % 7 letters 'n'; at i = 9 with nameLength 60 that is 62 letters, so line
    // lengths vary.
    CapCollection collection;
    for (int i = 0; i < count; ++i) {
        // Position i is the current end, so each record is appended.
        CapRecord& r = collection.insertForBuilding(i);
        r.setSetNumber(i % 50);
        r.setCapNumber(i);
        r.setTotalNumber(i + 1);
        r.setName("Kronkorken " + std::to_string(i) + std::string(nameLength + i % 7, 'n'));
        r.setCountry("Belgien");
    }
    return collection;
}

// The lines the reference writer gives for every record in position order; writeCollection's
// blocks must join into exactly this.
std::string linesOf(const CapCollection& collection) {
    std::string expected;
    for (std::int32_t i = 0; i < collection.count(); ++i) {
        appendRecordLine(*collection.recordAt(i), expected);
    }
    return expected;
}

// 40,000 lines of roughly 100 bytes make more than 3 MiB, as asserted, so several blocks are
// needed.
TEST(WriteCollection, AllRecordsInOrderInBlocksOfAboutOneMebibyte) {
    constexpr std::size_t mebibyte = std::size_t{1} << 20;
    CapCollection collection = numberedCollection(40'000, 60);
    const std::string expected = linesOf(collection);
    ASSERT_GT(expected.size(), 3 * mebibyte);

    std::vector<std::string> blocks;
    // The callback gets each block and returns true to go on; writeCollection reports true when
    // every block was taken.
    EXPECT_TRUE(writeCollection(collection, [&](std::string_view block) {
        blocks.emplace_back(block);
        return true;
    }));

    std::string written;
    for (const std::string& block : blocks) {
        written += block;
    }
    EXPECT_EQ(written, expected);
    ASSERT_GE(blocks.size(), 3u);
    // The last block holds whatever is left and is not checked. Every earlier block is at least 1
    // MiB, ends at a line end, and exceeds 1 MiB by less than one line here (under 200 bytes).
    for (std::size_t i = 0; i + 1 < blocks.size(); ++i) {
        EXPECT_GE(blocks[i].size(), mebibyte);
        EXPECT_LT(blocks[i].size(), mebibyte + 200);
        EXPECT_TRUE(blocks[i].ends_with("\r\n")) << "block " << i << " splits a line";
    }
}

// A record longer than a block comes whole, after the lines before it and before those after.
TEST(WriteCollection, RecordsLargerThanABlock) {
    // Over-long damage texts sit at the first record, at two neighbours in the middle, and at the
    // last. Each is 3 MiB plus its position, and ends in ";\n", which writing mends.
    CapCollection collection = numberedCollection(5000, 10);
    for (const std::int32_t at : {0, 2500, 2501, 4999}) {
        collection.recordForBuilding(at)->setDamage(std::string((std::size_t{3} << 20) + at, 'r') +
                                                    ";\n");
    }
    const std::string expected = linesOf(collection);
    std::string written;
    EXPECT_TRUE(writeCollection(collection, [&](std::string_view block) {
        // Even a line longer than any block ends its block, so no block cuts a line.
        EXPECT_TRUE(block.ends_with("\r\n"));
        written += block;
        return true;
    }));
    EXPECT_EQ(written, expected);
}

// An empty collection never calls the callback and still counts as written. Three short records
// come as one block.
TEST(WriteCollection, SmallAndEmptyCollections) {
    CapCollection empty;
    int calls = 0;
    EXPECT_TRUE(writeCollection(empty, [&](std::string_view) {
        ++calls;
        return true;
    }));
    EXPECT_EQ(calls, 0);

    CapCollection small = numberedCollection(3, 0);
    std::vector<std::string> blocks;
    EXPECT_TRUE(writeCollection(small, [&](std::string_view block) {
        blocks.emplace_back(block);
        return true;
    }));
    EXPECT_EQ(blocks, std::vector<std::string>{linesOf(small)});
}

// Calls before failingCall succeed; call failingCall refuses its block. writeCollection must then
// return false without calling again, whether the first, second or fourth block fails.
TEST(WriteCollection, StopsAtTheFirstFailingBlock) {
    CapCollection collection = numberedCollection(40'000, 60);
    for (int failingCall : {1, 2, 4}) {
        SCOPED_TRACE(failingCall);
        int calls = 0;
        EXPECT_FALSE(writeCollection(collection, [&](std::string_view) {
            ++calls;
            return calls < failingCall;
        }));
        EXPECT_EQ(calls, failingCall);
    }
}

// ---- Round trip ----

std::vector<CapFields> recordsOf(const CapCollection& collection) {
    std::vector<CapFields> records;
    for (const CapRecord& r : collection) {
        records.push_back(r.fields());
    }
    return records;
}

// Joins every block into the whole file; a refused block would fail the test.
std::string writeToString(CapCollection& collection) {
    std::string file;
    EXPECT_TRUE(writeCollection(collection, [&](std::string_view block) {
        file += block;
        return true;
    }));
    return file;
}

// Reads the bytes the way the program opens a file into an empty collection.
std::vector<CapFields> readBack(const std::string& file, std::size_t blockSize) {
    CapCollection collection;
    RecordLineScanner scanner;
    auto onLine = [&](std::string_view, const RecordLine& fields) {
        // Each line read is appended at the current end, the way an open fills an empty
        // collection.
        storeRecordLine(fields, collection.insertForBuilding(collection.count()));
    };
    for (std::size_t at = 0; at < file.size(); at += blockSize) {
        scanner.feed(std::string_view(file).substr(at, blockSize), onLine);
    }
    scanner.finish(onLine);
    return recordsOf(collection);
}

TEST(CollectionFileRoundTrip, EveryStorableTextComesBackUnchanged) {
    std::string everyByte;
    // Every byte except NUL, ';', CR and LF, the ones writing mends, so these 252 bytes must come
    // back unchanged.
    for (int b = 1; b < 256; ++b) {
        if (b != ';' && b != '\r' && b != '\n') {
            everyByte += static_cast<char>(b);
        }
    }
    const std::vector<CapFields> records = {
        record(12, 3, 40, "Pils", "05.04.2008", "Belgien", "", "C:\\Bilder\\pils.png"),
        record(0, 0, 0, "", "", "", "", ""),
        record(-7, int32Min, int32Max, everyByte, "\"31.12.1999\"", " ", "\t\x80\x81", "\xFF"),
        record(1, 2, 3, "M\xFCller Br\xE4u", "01.01.2001", "\xD6sterreich", "leicht verbogen",
               "..\\Bilder\\gr\xF6\xDF"
               "e.bmp"),
        record(4, 5, 6, "x", everyByte, everyByte, everyByte, everyByte),
        record(0, 0, 0, "", "", "", "", ""),
    };
    CapCollection collection;
    for (const CapFields& r : records) {
        collection.insertForBuilding(collection.count()).assign(r);
    }
    const std::string file = writeToString(collection);
    // Pieces of 1 byte cut every CR LF apart, 7 cuts lines at uneven places, and the whole file
    // tests a single feed.
    for (std::size_t blockSize : {std::size_t{1}, std::size_t{7}, file.size()}) {
        SCOPED_TRACE(blockSize);
        EXPECT_EQ(readBack(file, blockSize), records);
    }
}

// Each mended record still reads back as one line, with ',' for ';', a blank for each line break,
// and the NUL gone. The last record "Ende" shows that no line was split off into an extra record.
TEST(CollectionFileRoundTrip, RecordsWithUnstorableTextsStayWhole) {
    CapCollection collection;
    collection.insertForBuilding(collection.count())
        .assign(
            record(1, 1, 1, "A;B", "01.01.2000", "Land\r\nZwei", "Kratzer\r\nRost\n\rDelle", "p"));
    collection.insertForBuilding(collection.count())
        .assign(record(2, 2, 2, "N\0ame"s, "\r", "\n", ";\r\n;", "C:\\a;b\\c.png"));
    collection.insertForBuilding(collection.count())
        .assign(record(3, 3, 3, "Ende", "", "", "", ""));

    const std::vector<CapFields> expected = {
        record(1, 1, 1, "A,B", "01.01.2000", "Land Zwei", "Kratzer Rost Delle", "p"),
        record(2, 2, 2, "Name", " ", " ", ", ,", "C:\\a,b\\c.png"),
        record(3, 3, 3, "Ende", "", "", "", ""),
    };
    EXPECT_EQ(readBack(writeToString(collection), 5), expected);
}

} // namespace
} // namespace dovra
