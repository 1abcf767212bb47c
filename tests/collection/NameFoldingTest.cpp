// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/NameFolding.h"

#include "collection/Windows1252.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace dovra {
namespace {

using Words = std::vector<std::string>;

// Each UTF-8 name is turned into Windows-1252 first, the bytes foldedWords takes, and must fold to
// exactly these words: lower case, accents dropped, ae/oe/ue meeting the umlaut spelling, and
// every blank, sign or line break splitting words, so "Beck's" gives two words and a sign-only
// name none.
TEST(NameFolding, Names) {
    const struct {
        const char* utf8;
        Words words;
    } cases[] = {
        {"Bitburger Pils", {"bitburger", "pils"}},
        {"BITBURGER  PILS", {"bitburger", "pils"}},
        {"Bräu", {"brau"}},
        {"Braeu", {"brau"}},
        {"Brau", {"brau"}},
        {"Löwenbräu", {"lowenbrau"}},
        {"Loewenbraeu", {"lowenbrau"}},
        {"Kölner Hofbrau", {"kolner", "hofbrau"}},
        {"Würzburger", {"wurzburger"}},
        {"Wuerzburger", {"wurzburger"}},
        {"ÄÖÜ äöü", {"aou", "aou"}},
        {"Weißbier", {"weissbier"}},
        {"WEISSBIER", {"weissbier"}},
        {"Brasserie Saint-Rémy", {"brasserie", "saint", "remy"}},
        {"Ambrée", {"ambree"}},
        {"Pivovar Žatec", {"pivovar", "zatec"}},
        {"Šariš", {"saris"}},
        {"Œuvre Cœur", {"ouvre", "cour"}},
        {"Ølbryggeriet Fjord", {"olbryggeriet", "fjord"}},
        {"Cervecería Río Bravo", {"cerveceria", "rio", "bravo"}},
        {"Cervejaria Açores", {"cervejaria", "acores"}},
        {"Bryggeri Nordstjärnan", {"bryggeri", "nordstjarnan"}},
        {"Sörház Duna", {"sorhaz", "duna"}},
        {"Æble Cæsar", {"able", "casar"}},
        {"Harbour Brewing Co.", {"harbour", "brewing", "co"}},
        {"Beck's", {"beck", "s"}},
        {"„Jubiläum“ 1990!", {"jubilaum", "1990"}},
        {"Pils\r\nExport\t(alt)", {"pils", "export", "alt"}},
        {"Bock\u00ADbier", {"bockbier"}}, // soft hyphen
        {"Þór ðe", {"thor", "de"}},
        {"Ÿvonne ÿ", {"yvonne", "y"}},
        // An e after a, o or u goes even where it is not an umlaut: both sides fold alike.
        {"Bauer Queen", {"baur", "qun"}},
        {"Kaffee", {"kaffee"}},
        {"", {}},
        {" \t.,;-–!?", {}},
        {"€ ™ © ×", {}},
    };
    // EXPECT_EQ compares whole word lists, so an extra empty word fails as surely as a wrong
    // letter; the UTF-8 text labels the failing case.
    for (const auto& c : cases) {
        EXPECT_EQ(foldedWords(windows1252FromUtf8(c.utf8)), c.words) << c.utf8;
    }
}

// Every character folds to a blank, to nothing, or to lower-case letters and digits; capital
// and small letters alike.
TEST(NameFolding, EveryCharacter) {
    // All 256 byte values are tried, so a byte without a folding rule shows up as a fold outside
    // a-z and 0-9 or longer than two letters.
    for (int c = 0; c < 256; ++c) {
        const std::string_view folded = foldedCharacter(static_cast<unsigned char>(c));
        if (folded == " " || folded.empty()) {
            continue;
        }
        EXPECT_LE(folded.size(), 2u) << c;
        for (const char letter : folded) {
            EXPECT_TRUE((letter >= 'a' && letter <= 'z') || (letter >= '0' && letter <= '9')) << c;
        }
    }
    // The four capital/small pairs Windows-1252 puts in 0x80..0x9F lie outside the Latin-1 block
    // checked below, so they are checked here.
    const struct {
        unsigned char capital;
        unsigned char small;
    } pairs[] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
    for (const auto& pair : pairs) {
        EXPECT_EQ(foldedCharacter(pair.capital), foldedCharacter(pair.small)) << int(pair.capital);
    }
    for (int c = 'A'; c <= 'Z'; ++c) {
        EXPECT_EQ(foldedCharacter(static_cast<unsigned char>(c)),
                  std::string(1, static_cast<char>(c - 'A' + 'a')));
    }
    // Latin-1's accented letters: capitals at 0xC0..0xDE, small ones 0x20 above.
    for (int c = 0xC0; c <= 0xDE; ++c) {
        // These two sit among the capitals and the small letters but are signs, so they must fold
        // to a blank and stay out of the pair check.
        if (c == 0xD7) { // ×, and ÷ above it
            EXPECT_EQ(foldedCharacter(0xD7), " ");
            EXPECT_EQ(foldedCharacter(0xF7), " ");
            continue;
        }
        const auto capital = static_cast<unsigned char>(c);
        EXPECT_NE(foldedCharacter(capital), " ") << c;
        // The small letter lies 0x20 above its capital, e.g. 0xC0 and 0xE0.
        EXPECT_EQ(foldedCharacter(capital), foldedCharacter(capital + 0x20)) << c;
    }
}

// What is folded folds to itself: a stored name folded once and a typed one folded once meet.
TEST(NameFolding, FoldingTwiceChangesNothing) {
    // Each byte from 1 to 255 is followed by an e, so the dropped e after a, o or u is tried
    // behind every character; a blank after every third pair yields words of several characters.
    std::string everything;
    for (int c = 1; c < 256; ++c) {
        everything += static_cast<char>(c);
        everything += c % 3 == 0 ? "e " : "e";
    }
    // Each folded word, folded again, must come back as that one word unchanged.
    for (const std::string& word : foldedWords(everything)) {
        EXPECT_EQ(foldedWords(word), Words{word});
    }
}

// True while the text's last byte folds to a letter or digit, so its last word may still be
// incomplete; a trailing blank or sign ends it.
TEST(NameFolding, EndsInWord) {
    const struct {
        const char* utf8;
        bool inWord;
    } cases[] = {{"", false},    {"Bitbu", true},   {"Bitburger ", false}, {"Pils.", false},
                 {"Bräu", true}, {"Saint-", false}, {"1990", true},        {"Cœ", true}};
    for (const auto& c : cases) {
        EXPECT_EQ(endsInWord(windows1252FromUtf8(c.utf8)), c.inWord) << c.utf8;
    }
}

} // namespace
} // namespace dovra
