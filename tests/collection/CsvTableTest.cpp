// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/CsvLineCodec.h"
#include "collection/CsvWriter.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace dovra {
namespace {

using namespace std::string_literals;

// Sizes the buffer with longestCsvLine and lets putCsvLine fill it; the returned pointer marks the
// end of what was written, and only the bytes up to it become the string.
std::string csvLine(const CapFields& fields) {
    const RecordLine line{fields.setNumber, fields.capNumber, fields.totalNumber, fields.texts()};
    // The room is exactly the longest size, so running past it is checked separately in
    // StaysInsideItsRoom.
    std::string room(longestCsvLine(line), '\x01');
    return {room.data(), putCsvLine(line, room.data())};
}

// Every other field keeps its default, so the line starts "0;0;0;" with all other texts empty, as
// the expected lines below show.
CapFields withText(TextField field, const std::string& text) {
    CapFields fields;
    fields.text(field) = text;
    return fields;
}

TEST(CsvLine, FieldsInTheOrderOfTheHeader) {
    const CapFields pils{.setNumber = 12,
                         .capNumber = 3,
                         .totalNumber = 40,
                         .name = "Pils",
                         .foundDate = "05.04.2008",
                         .country = "Belgien",
                         .damage = "",
                         .imagePath = "C:\\Bilder\\pils.png"};
    // The columns come out as the three numbers, then name, country, find date, damage and image
    // path, even though CapFields is initialised with the find date before the country. The empty
    // damage gives two adjacent semicolons, and backslashes need no quoting.
    EXPECT_EQ(csvLine(pils), "12;3;40;Pils;Belgien;05.04.2008;;C:\\Bilder\\pils.png\r\n")
        << "the country before the find date, as in the list";
    // The int32 extremes are written in full with their sign; five empty texts add five semicolons
    // after the last number.
    EXPECT_EQ(csvLine({.setNumber = -1,
                       .capNumber = std::numeric_limits<std::int32_t>::min(),
                       .totalNumber = std::numeric_limits<std::int32_t>::max()}),
              "-1;-2147483648;2147483647;;;;;\r\n");
    EXPECT_TRUE(csvTableStart().starts_with("\xEF\xBB\xBF"));
    // The literal is split after \xA4 because a hex escape would otherwise also take the following
    // "d" as a hex digit.
    EXPECT_EQ(csvTableStart().substr(3), "SNR;KNR;GNR;Name;Land;Funddatum;Besch\xC3\xA4"
                                         "digungen;Bild\r\n");
}

// Each text as a spreadsheet reads it back: quoted where it must be, in UTF-8, at every place of
// a text long enough to be checked eight bytes at a time.
TEST(CsvLine, QuotesAndConvertsWhereverTheByteStands) {
    // insert is the raw byte put into the text, written is what must appear in the field, and
    // quoted tells whether the whole field is wrapped in quotation marks. A NUL vanishes, and high
    // bytes become two or three UTF-8 bytes without quoting.
    const struct {
        std::string insert;
        std::string written;
        bool quoted;
    } cases[] = {
        {";", ";", true},
        {"\"", "\"\"", true},
        {"\r\n", "\r\n", true},
        {"\n", "\n", true},
        {"\r", "\r", true},
        {"\0"s, "", false},
        {"\xE4", "\xC3\xA4", false},     // ä
        {"\x80", "\xE2\x82\xAC", false}, // €
        {"\x81", "\xC2\x81", false},     // unassigned: the control character of its value
        {"\x9F", "\xC5\xB8", false},     // Ÿ
        {"\xA0", "\xC2\xA0", false},     // no-break space
        {"\xFF", "\xC3\xBF", false},     // ÿ
        {"\x7F", "\x7F", false},
        {",", ",", false},
        {"'", "'", false},
        {":", ":", false},
    };
    for (const auto& c : cases) {
        // The lengths fall below, on and just past one and two eight-byte words. With at running
        // to length inclusive, the byte is also tried after the last filler byte.
        for (std::size_t length : {0u, 7u, 8u, 9u, 17u}) {
            for (std::size_t at = 0; at <= length; ++at) {
                const std::string filler(length, 'k');
                // Text and expected field are built the same way; the 'k' filler needs neither
                // quoting nor conversion, so only the inserted byte changes. For example, with
                // length 7, at 3 and ";", the field is "kkk;kkkk" in quotes.
                const std::string text = filler.substr(0, at) + c.insert + filler.substr(at);
                std::string field = filler.substr(0, at) + c.written + filler.substr(at);
                if (c.quoted) {
                    field = '"' + field + '"';
                }
                // Damage is the fourth text, so three zeros and three empty texts come first and
                // one empty image path follows. ASSERT stops at the first failing case rather than
                // repeating it for every position.
                ASSERT_EQ(csvLine(withText(TextField::Damage, text)), "0;0;0;;;;" + field + ";\r\n")
                    << testing::PrintToString(text);
            }
        }
    }
}

TEST(CsvLine, EveryTextFieldIsQuotedOnItsOwn) {
    const std::pair<TextField, const char*> fields[] = {
        {TextField::Name, "0;0;0;\"a;b\";;;;\r\n"},
        {TextField::Country, "0;0;0;;\"a;b\";;;\r\n"},
        {TextField::FoundDate, "0;0;0;;;\"a;b\";;\r\n"},
        {TextField::Damage, "0;0;0;;;;\"a;b\";\r\n"},
        {TextField::ImagePath, "0;0;0;;;;;\"a;b\"\r\n"},
    };
    for (const auto& [field, expected] : fields) {
        // Each expected line has exactly one quoted field, the one holding "a;b"; this shows the
        // quoting choice is made per field and not per line.
        EXPECT_EQ(csvLine(withText(field, "a;b")), expected);
    }
}

// The room a line is given is never overrun, also by texts that grow most: every byte three
// bytes long, or every byte a quotation mark to double.
TEST(CsvLine, StaysInsideItsRoom) {
    // Each text grows as far as it can: 0x80 becomes three bytes, a quotation mark doubles and the
    // field gains two more, and 0xE4 becomes two.
    for (const std::string& text :
         {std::string(1001, '\x80'), std::string(1001, '"'), std::string(1001, '\xE4')}) {
        // int32 min gives the longest number, eleven characters including the sign.
        CapFields fields{.setNumber = std::numeric_limits<std::int32_t>::min(),
                         .capNumber = std::numeric_limits<std::int32_t>::min(),
                         .totalNumber = std::numeric_limits<std::int32_t>::min(),
                         .name = text,
                         .foundDate = text,
                         .country = text,
                         .damage = text,
                         .imagePath = text};
        const RecordLine line{fields.setNumber, fields.capNumber, fields.totalNumber,
                              fields.texts()};
        const std::size_t longest = longestCsvLine(line);
        // 64 guard bytes past the computed longest length; the last check confirms none of them
        // were touched.
        std::string room(longest + 64, '\x01');
        const char* end = putCsvLine(line, room.data());
        EXPECT_LE(static_cast<std::size_t>(end - room.data()), longest);
        EXPECT_EQ(room.substr(longest), std::string(64, '\x01'));
    }
}

// Record i gets cap number i and the name "Kappe i", while its set and total numbers stay 0, as
// the expected lines "0;i;0;Kappe i;;;;" show.
CapCollection namedCollection(int count) {
    CapCollection collection;
    for (int i = 0; i < count; ++i) {
        CapRecord& r = collection.insertForBuilding(i);
        r.setCapNumber(i);
        r.setName("Kappe " + std::to_string(i));
    }
    return collection;
}

std::string table(const CapCollection& collection, const std::vector<std::int32_t>& positions) {
    std::string written;
    // The sink accepts every block by returning true; the blocks are joined so the table can be
    // compared as a whole.
    EXPECT_TRUE(writeCsvTable(collection, RowPositions(positions), [&](std::string_view block) {
        written += block;
        return true;
    }));
    return written;
}

TEST(CsvTable, TheRecordsAtThePositionsInTheirOrder) {
    const CapCollection collection = namedCollection(4);
    // Rows follow the order of the positions, not the order in the collection.
    EXPECT_EQ(table(collection, {2, 0, 3}), std::string(csvTableStart()) + "0;2;0;Kappe 2;;;;\r\n"
                                                                           "0;0;0;Kappe 0;;;;\r\n"
                                                                           "0;3;0;Kappe 3;;;;\r\n");
    EXPECT_EQ(table(collection, {}), csvTableStart()) << "no rows: the header alone";
    // The collection has four records, so 9 and -1 match none and are skipped without failing the
    // write.
    EXPECT_EQ(table(collection, {1, 9, -1}), std::string(csvTableStart()) + "0;1;0;Kappe 1;;;;\r\n")
        << "positions without a record are left out";
}

TEST(CsvTable, WritesInWholeLinesReportsProgressAndStopsAtARefusedBlock) {
    // 100000 rows are enough to need at least two blocks, so the block boundaries can be checked.
    const CapCollection collection = namedCollection(100'000);
    std::vector<std::int32_t> backwards;
    for (std::int32_t i = collection.count() - 1; i >= 0; --i) {
        backwards.push_back(i);
    }
    std::vector<std::size_t> reported;
    std::string written;
    int blocks = 0;
    EXPECT_TRUE(writeCsvTable(
        collection, RowPositions(backwards),
        [&](std::string_view block) {
            // Every block must end on a CR LF, so no line is split across blocks.
            EXPECT_TRUE(block.ends_with("\r\n")) << "block " << blocks << " splits a line";
            written += block;
            ++blocks;
            return true;
        },
        [&](std::size_t done) { reported.push_back(done); }));
    EXPECT_GE(blocks, 2);
    EXPECT_TRUE(written.ends_with("\r\n0;0;0;Kappe 0;;;;\r\n"));
    // One header line plus 100000 rows gives 100001 line feeds.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 100'001);
    ASSERT_FALSE(reported.empty());
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));
    // Progress never goes down and never exceeds the number of positions.
    EXPECT_LE(reported.back(), 100'000u);

    int calls = 0;
    // The sink accepts the first block and refuses the second; the write then returns false and
    // passes no further block.
    EXPECT_FALSE(writeCsvTable(collection, RowPositions(backwards),
                               [&](std::string_view) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2) << "no block after the refused one";
}

} // namespace
} // namespace dovra
