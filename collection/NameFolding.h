// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// Names as a collector compares them: "Bräu", "Braeu" and "Brau" are one word, "BITBURGER" and
// "Bitburger" too, and "Saint-Rémy" is the two words "saint" and "remy".
//
// Each Windows-1252 character folds to at most two lower-case letters or digits: case goes,
// accents go ("é" is "e", "Š" is "s"), ligatures and "ß" spell out ("œ" is "oe", "ß" is "ss").
// Blanks and punctuation end a word; a soft hyphen is dropped. Then an "e" right behind an
// "a", "o" or "u" of the same word is dropped, so that "ae", "ä" and "a" all fold to "a": a
// German name is typed either way, and a foreign one often without its accents.

// The letters a character folds to: none for one that is dropped inside a word, a blank for
// one that ends a word.
std::string_view foldedCharacter(unsigned char character);

// The folded words of a Windows-1252 text, in their order; empty ones are left out.
std::vector<std::string> foldedWords(std::string_view text);

// Whether the text's last character belongs to a word, so that someone typing it may still be
// in the middle of that word.
bool endsInWord(std::string_view text);

} // namespace dovra
