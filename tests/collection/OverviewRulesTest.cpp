// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/OverviewRules.h"

#include "collection/Windows1252.h"

#include <gtest/gtest.h>
#include <string>

namespace dovra {
namespace {

// A found date is day.month.year with one or two digits for day and month and exactly four for the
// year, blanks and tabs allowed only around it; an impossible date or year 0 gives 0, and 29.02 is
// allowed in 2000 and 2004 but not 1900, divisible by 100 and not 400.
TEST(OverviewRules, YearOfFoundDate) {
    const struct {
        const char* date;
        int year;
    } cases[] = {
        {"24.12.1998", 1998},
        {"1.2.2003", 2003},
        {"01.2.2003", 2003},
        {" \t07.07.2007 \t", 2007},
        {"29.02.2000", 2000}, // divisible by 400
        {"29.02.2004", 2004},
        {"29.02.1900", 0}, // divisible by 100 only
        {"29.02.2003", 0},
        {"31.04.2001", 0},
        {"31.12.9999", 9999},
        {"01.01.0001", 1},
        {"01.01.0000", 0},
        {"00.01.2001", 0},
        {"01.00.2001", 0},
        {"01.13.2001", 0},
        {"32.01.2001", 0},
        {"001.01.2001", 0},
        {"01.001.2001", 0},
        {"1.1.01", 0},
        {"1.1.20011", 0},
        {"24.12.1998x", 0},
        {"24.12. 1998", 0},
        {"24-12-1998", 0},
        {"+1.1.2000", 0},
        {"24.12.1998\r\n", 0}, // a line break is no blank
        {"1998", 0},
        {"", 0},
        {"..", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(yearOfFoundDate(c.date), c.year) << '"' << c.date << '"';
    }
}

std::string doublesKey(const std::string& name, const std::string& country) {
    // Prefilled so the test sees writeDoublesKey replace the key's contents rather than add to
    // them.
    std::string key = "left from before";
    writeDoublesKey(name, country, key);
    return key;
}

// Names, and countries the same way, that make doubles and those that do not.
TEST(OverviewRules, DoublesIgnoreCaseAndOuterBlanks) {
    const struct {
        const char* a; // UTF-8, compared as Windows-1252
        const char* b;
        bool same;
    } cases[] = {
        {"Pils", "PILS", true},
        {"  Pils\t", "pils", true},
        {"Pils", "Pils ", true},
        {"", " \t ", true},
        {"Pi ls", "Pils", false},
        {"Pils\r", "Pils", false},
        {"Ärger Öl Über", "ärger öl über", true},
        {"ÀÉÎÕÞ", "àéîõþ", true},
        {"Straße", "STRASSE", false},
        {"ß", "ß", true},
        {"×", "÷", false}, // 0xD7 and 0xF7 are signs, not letters
        {"Š Œ Ž Ÿ", "š œ ž ÿ", true},
        {"@[`{", "@[`{", true},
        {"@", "`", false},
        {"[", "{", false},
        {"Pils", "Pilsner", false},
    };
    for (const auto& c : cases) {
        const std::string a = windows1252FromUtf8(c.a);
        const std::string b = windows1252FromUtf8(c.b);
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Equal keys mean a double: case and outer blanks and tabs are ignored, inner blanks and a
        // carriage return are not, and no letter expands to two.
        EXPECT_EQ(doublesKey(a, "Land") == doublesKey(b, "Land"), c.same) << "as names";
        EXPECT_EQ(doublesKey("Pils", a) == doublesKey("Pils", b), c.same) << "as countries";
    }
}

TEST(OverviewRules, SmallLetters) {
    const struct {
        unsigned byte;
        unsigned small;
    } cases[] = {
        {'A', 'a'},   {'Z', 'z'},   {'a', 'a'},   {'@', '@'},   {'[', '['},   {0xC0, 0xE0},
        {0xDE, 0xFE}, {0xD7, 0xD7}, {0xDF, 0xDF}, {0xFF, 0xFF}, {0x8A, 0x9A}, {0x8C, 0x9C},
        {0x8E, 0x9E}, {0x9F, 0xFF}, {0x9A, 0x9A}, {0x8B, 0x8B}, {0xBF, 0xBF}, {0x00, 0x00},
    };
    // Only capitals change: ASCII, 0xC0..0xDE without 0xD7, and the four in 0x80..0x9F; small
    // letters, signs and every other byte come back unchanged.
    for (const auto& c : cases) {
        EXPECT_EQ(smallLetter(static_cast<unsigned char>(c.byte)), c.small) << std::hex << c.byte;
    }
}

// Bytes that move between name and country make another key: ("ab", "c") is no double of
// ("a", "bc"), nor ("x", "") of ("", "x").
TEST(OverviewRules, NameAndCountryKeepTheirBorder) {
    // The key must keep where the name ends, as plain joining would make each pair equal, even
    // when one field is a single NUL byte.
    EXPECT_NE(doublesKey("ab", "c"), doublesKey("a", "bc"));
    EXPECT_NE(doublesKey("x", ""), doublesKey("", "x"));
    EXPECT_NE(doublesKey(std::string(1, '\0'), ""), doublesKey("", std::string(1, '\0')));
}

TEST(OverviewRules, ShareTexts) {
    const struct {
        std::int64_t count;
        std::int64_t total;
        const char* text;
    } cases[] = {
        {1, 3, "33,3 %"},
        {2, 3, "66,7 %"},
        {3, 3, "100,0 %"},
        {0, 5, "0,0 %"},
        {0, 0, "0,0 %"},
        {1, 16, "6,3 %"}, // 6.25 rounds up
        {1, 8, "12,5 %"},
        {1, 2000, "0,1 %"},
        {1, 2001, "0,0 %"},
        {999999, 1000000, "100,0 %"},
        {2147483647, 2147483647, "100,0 %"},
    };
    // shareText writes one decimal, a comma and " %", halves rounding up: 1 of 16 gives "6,3 %", 1
    // of 2000 "0,1 %" and 1 of 2001 "0,0 %"; 0 of 0 gives "0,0 %", and the largest int32 count and
    // total still give "100,0 %".
    for (const auto& c : cases) {
        EXPECT_EQ(shareText(c.count, c.total), c.text) << c.count << " of " << c.total;
    }
}

} // namespace
} // namespace dovra
