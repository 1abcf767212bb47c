// SPDX-License-Identifier: GPL-3.0-or-later
#include "collection/Windows1252.h"

#include <gtest/gtest.h>
#include <initializer_list>

namespace dovra {
namespace {

// Each pair is checked in both directions. 0x80, 0x8A, 0x96 and 0x9F give characters beyond
// Latin-1. 0x81, 0x8D, 0x8F, 0x90 and 0x9D give their own value as a code point. The bytes 0xA0 to
// 0xFF match the Latin-1 characters shown.
TEST(Windows1252, KnownCharacters) {
    const struct {
        unsigned char byte;
        char32_t unicode;
    } cases[] = {
        {0x00, 0x0000}, {0x3B, U';'},   {0x41, U'A'},   {0x7F, 0x007F}, {0x80, 0x20AC},
        {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090},
        {0x96, 0x2013}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xB6, U'¶'},
        {0xC4, U'Ä'},   {0xD6, U'Ö'},   {0xDC, U'Ü'},   {0xDF, U'ß'},   {0xE4, U'ä'},
        {0xF6, U'ö'},   {0xFC, U'ü'},   {0xFF, U'ÿ'},
    };
    for (const auto& c : cases) {
        // int(c.byte) makes a failure print the byte as a number rather than as a raw character.
        EXPECT_EQ(unicodeFromWindows1252(c.byte), c.unicode) << int(c.byte);
        EXPECT_EQ(windows1252FromUnicode(c.unicode), c.byte) << int(c.byte);
    }
}

TEST(Windows1252, EveryByteSurvivesTheRoundTrip) {
    // All 256 bytes must come back unchanged, so no two bytes may decode to the same code point.
    for (int byte = 0; byte < 256; ++byte) {
        const char32_t unicode = unicodeFromWindows1252(static_cast<unsigned char>(byte));
        EXPECT_EQ(windows1252FromUnicode(unicode), byte) << byte;
    }
}

TEST(Windows1252, CharactersItCannotHold) {
    // 0x80 and 0x9F are refused as code points because those bytes stand for other characters. The
    // rest lie outside the table: just above Latin-1, just above €, CJK, an emoji beyond the
    // 16-bit range, and U+FFFD.
    for (char32_t c : std::initializer_list<char32_t>{0x80, 0x9F, 0x0100, 0x20AD, U'ł', U'€' + 1,
                                                      U'中', 0x1F600, 0xFFFD}) {
        EXPECT_FALSE(windows1252FromUnicode(c).has_value()) << std::hex << unsigned(c);
    }
}

TEST(Windows1252, FromUtf8) {
    EXPECT_EQ(windows1252FromUtf8("Datei geöffnet."), "Datei ge\xF6"
                                                      "ffnet.");
    EXPECT_EQ(windows1252FromUtf8("Größter Satz: ("), "Gr\xF6\xDF"
                                                      "ter Satz: (");
    // Typographic quotation marks and € become single bytes from the 0x80 to 0x9F range.
    EXPECT_EQ(windows1252FromUtf8("€ „Pünngs“"), "\x80 \x84P\xFCnngs\x93");
    // Control characters such as CR and LF pass through unchanged.
    EXPECT_EQ(windows1252FromUtf8("a\r\nb"), "a\r\nb");
    // Each character with no byte becomes one '?', even the four-byte emoji, so the output counts
    // characters, not UTF-8 bytes.
    EXPECT_EQ(windows1252FromUtf8("中😀"), "??");
}

} // namespace
} // namespace dovra
