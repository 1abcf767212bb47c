// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// The rules by which the overview counts and compares texts. Texts are Windows-1252 bytes.

// A text without the blanks around it. Blanks are spaces and tabs, the characters the program
// skips in front of a number too; line breaks and other characters stay.
std::string_view withoutOuterBlanks(std::string_view text);

// A letter's small form: A-Z, the capitals À-Þ (but not the sign ×) and Š, Œ, Ž, Ÿ become
// their small letters; every other byte, ß among them, stays as it is.
unsigned char smallLetter(unsigned char byte);

// Writes into `key`, replacing what it held, the bytes by which doubles are found: two records
// are doubles when their keys are equal, that is when their names are equal and their
// countries are equal once the outer blanks are gone and every letter is small.
void writeDoublesKey(std::string_view name, std::string_view country, std::string& key);

// A hash of the bytes, spread over all its bits, so that a table may use any of them.
std::uint64_t hashBytes(std::string_view bytes);

// The years a find date can name.
inline constexpr int firstYear = 1;
inline constexpr int lastYear = 9999;

// The year of a find date written as day.month.year: one or two digits for the day and the
// month, four for the year, points between them, blanks allowed around the whole. The date
// must exist in the Gregorian calendar (leap years by its rule, also before it came into use)
// and the year lie from 0001 to 9999. Anything else, the empty text among them, gives 0.
int yearOfFoundDate(std::string_view foundDate);

// A count as a share of a total in percent, with one decimal behind a comma and a blank before
// the sign: "33,3 %". Rounded half away from zero; a total of 0 gives "0,0 %".
std::string shareText(std::int64_t count, std::int64_t total);

} // namespace dovra
