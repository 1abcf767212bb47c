// SPDX-License-Identifier: GPL-3.0-or-later
// A partner's list in each form a spreadsheet or the program writes it, and each file that is no
// list; then the comparison of a list with a collection and its doubles.
#include "collection/TradeList.h"

#include "collection/CollectionOverview.h"
#include "collection/NameFolding.h"
#include "collection/TradeComparison.h"
#include "collection/Windows1252.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dovra {
namespace {

// The list as "name/country" a line, in UTF-8, so that a table can say what it expects.
std::vector<std::string> linesOf(const TradeList& list) {
    // Converts each Windows-1252 byte through its Unicode code point into UTF-8. Every
    // Windows-1252 code point lies below 0x10000, so three bytes are enough: 0xE4 becomes U+00E4,
    // then C3 A4; 0x80 becomes U+20AC, then E2 82 AC.
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.size(); ++i) {
        std::string line;
        // Name and country are joined with '/', so a cap without a country reads as "Pils/".
        for (const char c : std::string(list.name(i)) + '/' + std::string(list.country(i))) {
            // The cast keeps bytes from 0x80 up from turning into negative values before the
            // lookup.
            const char32_t u = unicodeFromWindows1252(static_cast<unsigned char>(c));
            if (u < 0x80) {
                line += static_cast<char>(u);
            } else if (u < 0x800) {
                line += static_cast<char>(0xC0 | (u >> 6));
                line += static_cast<char>(0x80 | (u & 0x3F));
            } else {
                line += static_cast<char>(0xE0 | (u >> 12));
                line += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
                line += static_cast<char>(0x80 | (u & 0x3F));
            }
        }
        lines.push_back(line);
    }
    return lines;
}

// A list that must be read without a problem, with the lines it must give in the form linesOf
// writes.
struct Accepted {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

// The "€ Bier" row shows the euro sign can be kept, since Windows-1252 has it, while the beer mug
// and the Japanese characters become '?'.
TEST(TradeListTest, ReadsEveryFormOfList) {
    const std::vector<Accepted> table = {
        {"the program's CSV export: BOM, ';', CR LF, a quoted field",
         "\xEF\xBB\xBFSNR;KNR;GNR;Name;Land;Funddatum;Besch\xC3\xA4"
         "digungen;Bild\r\n"
         "1;1;1;Bitburger Pils;Deutschland;01.02.2020;;\r\n"
         "1;2;2;\"Gold; \"\"Spezial\"\"\";\xC3\x96sterreich;;;/bilder/a.png\r\n",
         {"Bitburger Pils/Deutschland", "Gold; \"Spezial\"/Österreich"}},
        {"any header, ',' and LF, columns in another order, titles in other case",
         "Land,Jahr,NAME\nIrland,1999,Guinness\nBelgien,2001,Duvel\n",
         {"Guinness/Irland", "Duvel/Belgien"}},
        {"UTF-8 without BOM, a line break inside quotes, no break at the end",
         "name;land\n\"Zwei\nZeilen\";Fran\xC3\xA7"
         "e\n\"Caf\xC3\xA9\";\"Fran\xC3\xA7"
         "e\"",
         {"Zwei\nZeilen/Françe", "Café/Françe"}},
        {"Windows-1252 where UTF-8 is invalid",
         "Name;Land\nBr\xE4u;\xD6sterreich\r\n",
         {"Bräu/Österreich"}},
        {"characters Windows-1252 lacks become '?'",
         "Name;Land\n\xE2\x82\xAC Bier \xF0\x9F\x8D\xBA;\xE6\x97\xA5\xE6\x9C\xAC\n",
         {"€ Bier ?/??"}},
        {"empty lines, blank lines and lines short of fields are left out or filled",
         "\n\nName;Land;Funddatum\n\n  ;  ;x\nPils\n;Irland\n\r\n",
         {"Pils/", "/Irland"}},
        {"',' wins when only it names both columns", "\"Name\",\"Land\"\n\"A;B\",C\n", {"A;B/C"}},
        {"quoted titles and blanks around them, the first column of a name counts",
         "\" Name \";Name;LAND \nerste;zweite;Dritte\n",
         {"erste/Dritte"}},
        {"CR alone ends lines, text after a closing quotation mark stays",
         "Name;Land\r\"A\"b;X\rC;Y",
         {"Ab/X", "C/Y"}},
        {"a header and no line is an empty list", "Name;Land\r\n", {}},
    };
    // Each row is read twice: whole through readTradeList, then in pieces through TradeListReader.
    for (const Accepted& row : table) {
        const TradeListRead read = readTradeList(row.bytes);
        EXPECT_EQ(read.problem, TradeListProblem::None) << row.what;
        EXPECT_EQ(linesOf(read.list), row.lines) << row.what;
        // Block by block, as a file is read, whatever the size of the blocks.
        for (const std::size_t block : {1, 2, 3, 7}) {
            TradeListReader reader;
            // Blocks of 1 to 7 bytes split the BOM, multi-byte UTF-8, CR LF pairs and quoted
            // fields across feed calls, so the reader must carry its state from one block to the
            // next.
            for (std::size_t at = 0; at < row.bytes.size(); at += block) {
                reader.feed(std::string_view(row.bytes).substr(at, block));
            }
            const TradeListRead pieces = reader.finish();
            // Only the lines are compared for the pieces; the problem is checked on the whole read
            // above.
            EXPECT_EQ(linesOf(pieces.list), row.lines) << row.what << ", blocks of " << block;
        }
    }
}

// A file to be refused, the problem expected, and the line reported, which is 0 for problems that
// concern the whole file.
struct Refused {
    const char* what;
    std::string bytes;
    TradeListProblem problem;
    std::uint64_t line;
};

TEST(TradeListTest, RefusesWhatIsNoListWhole) {
    const std::string longLine = "Name;Land\nA;B\n" + std::string(tradeListLineLimit, 'x') + "\n";
    const std::string longQuote =
        "Name;Land\nA;B\nC;D\n\"" + std::string(tradeListLineLimit, '\n') + "\"\n";
    const std::vector<Refused> table = {
        {"empty", "", TradeListProblem::Empty, 0},
        {"only a BOM and line breaks", "\xEF\xBB\xBF\r\n\n \n", TradeListProblem::Empty, 0},
        {"no column Land", "Name;Funddatum\nPils;2020\n", TradeListProblem::NoLandColumn, 0},
        {"no column Name", "SNR,Land\n1,Irland\n", TradeListProblem::NoNameColumn, 0},
        {"neither", "Bezeichnung;Herkunft\nPils;Irland\n", TradeListProblem::NoColumns, 0},
        {"a 'Name' only inside another title", "Vorname;Landkreis\n", TradeListProblem::NoColumns,
         0},
        {"the collection file itself, no header", "1;1;1;Pils;01.01.2020;Irland;;\r\n",
         TradeListProblem::NoColumns, 0},
        {"NUL bytes: a picture or UTF-16", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16),
         TradeListProblem::NotText, 0},
        {"UTF-16 with its BOM", std::string("\xFF\xFEN\0a\0m\0e\0;\0L\0a\0n\0d\0", 20),
         TradeListProblem::NotText, 0},
        {"a NUL far down", std::string("Name;Land\nA;B\nC\0;D\n", 19), TradeListProblem::NotText,
         0},
        {"a line too long", longLine, TradeListProblem::LineTooLong, 3},
        {"a header too long", std::string(tradeListLineLimit + 1, ';'),
         TradeListProblem::LineTooLong, 1},
        {"quoted line breaks make a line too long", longQuote, TradeListProblem::LineTooLong, 4},
        {"cut short inside quotes", "Name;Land\nA;B\n\"Pils;Irland\nC;D\n",
         TradeListProblem::OpenQuotation, 3},
        {"cut short inside the header's quotes", "\"Name;Land\n", TradeListProblem::OpenQuotation,
         1},
    };
    // Every refusal must also leave the list empty, even where earlier lines were complete
    // records.
    for (const Refused& row : table) {
        const TradeListRead read = readTradeList(row.bytes);
        EXPECT_EQ(read.problem, row.problem) << row.what;
        EXPECT_EQ(read.line, row.line) << row.what;
        EXPECT_TRUE(read.list.empty()) << row.what << ": never half a list";
    }
}

// Each process gets its own folder named by its pid, so parallel test runs cannot meet; TearDown
// removes it with all its contents.
class TradeListFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("dovra-trade-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string path(const char* name) const { return (folder_ / name).string(); }

    std::filesystem::path folder_;
};

TEST_F(TradeListFileTest, ReadsOnlyRegularFilesWithinBounds) {
    // A regular file that is read like any list, to show the file path works before the refusals
    // are tried.
    std::ofstream(path("liste.csv"), std::ios::binary) << "Name;Land\nPils;Irland\n";
    const TradeListRead list = readTradeListFile(path("liste.csv"));
    EXPECT_EQ(list.problem, TradeListProblem::None);
    EXPECT_EQ(linesOf(list.list), std::vector<std::string>{"Pils/Irland"});

    // A FIFO with no writer, /dev/zero with endless bytes, and the folder itself must all be
    // turned away as NotAFile rather than read.
    ASSERT_EQ(::mkfifo(path("rohr").c_str(), 0600), 0);
    EXPECT_EQ(readTradeListFile(path("rohr")).problem, TradeListProblem::NotAFile)
        << "a FIFO nobody writes to";
    EXPECT_EQ(readTradeListFile("/dev/zero").problem, TradeListProblem::NotAFile);
    EXPECT_EQ(readTradeListFile(folder_.string()).problem, TradeListProblem::NotAFile);

    // A missing file is Unreadable, and the errno of the failure is kept in error.
    const TradeListRead missing = readTradeListFile(path("fehlt.csv"));
    EXPECT_EQ(missing.problem, TradeListProblem::Unreadable);
    EXPECT_EQ(missing.error, ENOENT);

    // Larger than the bound, yet without a byte on the disk.
    std::filesystem::resize_file(path("liste.csv"), tradeListByteLimit + 1);
    EXPECT_EQ(readTradeListFile(path("liste.csv")).problem, TradeListProblem::TooLarge);
}

// The key is the folded words run together: the same as NameFolding's words joined.
TEST(TradeKeyTest, FoldsAsNamesAreFolded) {
    // Two names with the same country, and whether their trade keys must come out equal.
    struct Row {
        const char* a;
        const char* b;
        bool same;
    };
    const std::vector<Row> table = {
        {"Bräu", "Braeu", true},
        {"BITBURGER PILS", "bitburger-pils", true},
        {"Saint-Rémy", "Saint Remy", true},
        {"Straße", "STRASSE", true},
        {"Bit burger", "Bitburger", true},
        {"Pils Export", "Export Pils", false},
        {"Pils", "Pilsener", false},
        {"Bräu", "Brau", true},
        {"Bräu", "Breu", false},
        {"Bau Ernst", "Bauernst", false}, // the "e" goes only behind a letter of its own word
    };
    // Reused across rows; the check below shows writeTradeKey replaces the string's contents
    // rather than appending to them.
    std::string a;
    std::string b;
    for (const Row& row : table) {
        // The countries differ only in case, so every key difference comes from the name: "Irland"
        // and "IRLAND" both fold to "irland".
        writeTradeKey(windows1252FromUtf8(row.a), "Irland", a);
        writeTradeKey(windows1252FromUtf8(row.b), "IRLAND", b);
        EXPECT_EQ(a == b, row.same) << row.a << " / " << row.b;
        std::string joined;
        for (const std::string& word : foldedWords(windows1252FromUtf8(row.a))) {
            joined += word;
        }
        // The key is the folded words run together, then '|', then the folded country: "Bit
        // burger" gives the same key as "Bitburger".
        EXPECT_EQ(a, joined + "|irland") << row.a;
    }
    // Without the '|' between them, "Pils" in Irland and "Pils Irland" with no country would fold
    // to the same key.
    writeTradeKey("Pils", "Irland", a);
    writeTradeKey("Pils Irland", "", b);
    EXPECT_NE(a, b) << "the name does not run into the country";
}

// Builds a collection of name and country pairs, turning the UTF-8 literals into the Windows-1252
// bytes that records hold.
CapCollection collectionOf(const std::vector<std::pair<const char*, const char*>>& caps) {
    CapCollection collection;
    for (const auto& [name, country] : caps) {
        CapRecord& record = collection.insertForBuilding(collection.count());
        record.setName(windows1252FromUtf8(name));
        record.setCountry(windows1252FromUtf8(country));
    }
    return collection;
}

TEST(TradeComparisonTest, TheirCapsILackAndMyDoublesTheyLack) {
    const CapCollection mine = collectionOf({
        {"Bitburger Pils", "Deutschland"}, // 0
        {"Guinness", "Irland"},            // 1
        {"Guinness", "Irland"},            // 2: doubles, they have it
        {"Duvel", "Belgien"},              // 3
        {"Duvel", "Belgien"},              // 4
        {"Duvel", "Belgien"},              // 5: doubles they lack
        {"Zipfer", "Österreich"},          // 6
        {"zipfer", "ÖSTERREICH"},          // 7: doubles as the overview counts them
        {"Gösser", "Österreich"},          // 8
    });
    // Three groups of doubles: Guinness twice, Duvel three times, and Zipfer twice once case is
    // folded.
    const DoublesList doubles = CollectionOverview(mine).doubles();
    ASSERT_EQ(doubles.size(), 3u);

    // "Goesser"/"Oesterreich" match "Gösser"/"Österreich" through folding; the ";" line has
    // neither field and is left out, while "Pils;" with only a name stays a cap.
    const TradeListRead theirs = readTradeList("Name;Land\n"
                                               "BITBURGER-PILS;deutschland\n" // I have it, folded
                                               "Guinness;Irland\n"
                                               "Kilkenny;Irland\n" // lacking
                                               "Goesser;Oesterreich\n"
                                               "Kilkenny;irland\n"   // the same cap again
                                               "Duvel;Niederlande\n" // another country: lacking
                                               ";\n"
                                               "Pils;\n"); // a name without a country is a cap too
    ASSERT_EQ(theirs.problem, TradeListProblem::None);
    const TradeComparison comparison = compareTradeList(theirs.list, mine, doubles);

    // Each missing cap names the list line of its first occurrence and how often it came; the two
    // Kilkenny lines differ only in the country's case, so they merge into x2.
    std::vector<std::string> missing;
    for (const TradeComparison::Missing& m : comparison.missing) {
        missing.push_back(std::string(theirs.list.name(m.line)) + "/" +
                          std::string(theirs.list.country(m.line)) + " x" +
                          std::to_string(m.count));
    }
    EXPECT_EQ(missing,
              (std::vector<std::string>{"Kilkenny/Irland x2", "Duvel/Niederlande x1", "Pils/ x1"}));

    // Guinness is missing here because they have it; the groups come in the overview's order,
    // Duvel then Zipfer.
    std::vector<std::string> lacking;
    for (const std::size_t group : comparison.doublesTheyLack) {
        // Each group is named by its first record, so Zipfer shows in the spelling of record 6,
        // not "zipfer".
        lacking.push_back(std::string(mine.recordAt(doubles.first(group))->name()) + " x" +
                          std::to_string(doubles[group].size));
    }
    EXPECT_EQ(lacking, (std::vector<std::string>{"Duvel x3", "Zipfer x2"}));

    // An empty list has no missing caps and lacks every group of doubles.
    const TradeComparison none = compareTradeList(TradeList(), mine, doubles);
    EXPECT_TRUE(none.missing.empty());
    EXPECT_EQ(none.doublesTheyLack.size(), 3u) << "an empty list lacks all my doubles";
}

} // namespace
} // namespace dovra
