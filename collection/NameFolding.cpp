// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameFolding.h"

#include <array>

namespace dovra {
namespace {

// Windows-1252 from 0x80 on, sixteen characters a line, as the code page lists them.
// " " ends a word, "" is dropped.
// clang-format off
constexpr std::array<std::string_view, 128> upperHalf = {
    // € . ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ . Ž .
    " ",  " ",  " ",  "f",  " ",  " ",  " ",  " ",  " ",  " ",  "s",  " ",  "oe", " ",  "z",  " ",
    // . ‘ ’ “ ” • – — ˜ ™ š › œ . ž Ÿ
    " ",  " ",  " ",  " ",  " ",  " ",  " ",  " ",  " ",  " ",  "s",  " ",  "oe", " ",  "z",  "y",
    // nbsp ¡ ¢ £ ¤ ¥ ¦ § ¨ © ª « ¬ shy ® ¯
    " ",  " ",  " ",  " ",  " ",  " ",  " ",  " ",  " ",  " ",  "a",  " ",  " ",  "",   " ",  " ",
    // ° ± ² ³ ´ µ ¶ · ¸ ¹ º » ¼ ½ ¾ ¿
    " ",  " ",  "2",  "3",  " ",  "m",  " ",  " ",  " ",  "1",  "o",  " ",  " ",  " ",  " ",  " ",
    // À Á Â Ã Ä Å Æ Ç È É Ê Ë Ì Í Î Ï
    "a",  "a",  "a",  "a",  "a",  "a",  "ae", "c",  "e",  "e",  "e",  "e",  "i",  "i",  "i",  "i",
    // Ð Ñ Ò Ó Ô Õ Ö × Ø Ù Ú Û Ü Ý Þ ß
    "d",  "n",  "o",  "o",  "o",  "o",  "o",  " ",  "o",  "u",  "u",  "u",  "u",  "y",  "th", "ss",
    // à á â ã ä å æ ç è é ê ë ì í î ï
    "a",  "a",  "a",  "a",  "a",  "a",  "ae", "c",  "e",  "e",  "e",  "e",  "i",  "i",  "i",  "i",
    // ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
    "d",  "n",  "o",  "o",  "o",  "o",  "o",  " ",  "o",  "u",  "u",  "u",  "u",  "y",  "th", "y",
};
// clang-format on

constexpr std::string_view lettersAndDigits = "0123456789abcdefghijklmnopqrstuvwxyz";

constexpr std::array<std::string_view, 256> makeTable() {
    std::array<std::string_view, 256> table{};
    for (std::size_t c = 0; c < 0x80; ++c) {
        table[c] = " ";
    }
    for (std::size_t i = 0; i < lettersAndDigits.size(); ++i) {
        const char c = lettersAndDigits[i];
        table[static_cast<unsigned char>(c)] = lettersAndDigits.substr(i, 1);
        if (c >= 'a') {
            table[static_cast<unsigned char>(c - 'a' + 'A')] = lettersAndDigits.substr(i, 1);
        }
    }
    for (std::size_t c = 0; c < upperHalf.size(); ++c) {
        table[0x80 + c] = upperHalf[c];
    }
    return table;
}

constexpr std::array<std::string_view, 256> foldTable = makeTable();

bool endsWord(std::string_view folded) {
    return folded == " ";
}

} // namespace

std::string_view foldedCharacter(unsigned char character) {
    return foldTable[character];
}

std::vector<std::string> foldedWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        const std::string_view folded = foldTable[static_cast<unsigned char>(c)];
        if (endsWord(folded)) {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
            continue;
        }
        for (const char letter : folded) {
            const bool afterAou =
                !word.empty() && (word.back() == 'a' || word.back() == 'o' || word.back() == 'u');
            if (letter != 'e' || !afterAou) {
                word.push_back(letter);
            }
        }
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

bool endsInWord(std::string_view text) {
    return !text.empty() && !endsWord(foldTable[static_cast<unsigned char>(text.back())]);
}

} // namespace dovra
