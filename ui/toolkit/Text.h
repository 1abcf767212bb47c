// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace dovra::toolkit {

// How many characters of a text a list cell, a drop-down entry or a field shows at most. A text
// is laid out whole at every repaint, and no one reads more than this in one line; the record
// keeps the whole text and the file gets it whole.
constexpr std::size_t shownTextLimit = 4096;

// The boundary between the records' Windows-1252 bytes and the window system's Unicode.
QString toQString(std::string_view windows1252);

// Characters that Windows-1252 cannot hold become "?"; the fields refuse them before they get
// this far, so this only matters for texts the program did not take from a field.
std::string fromQString(const QString& text);

// Whether every character of the text can be held in a record.
bool isWindows1252(const QString& text);

} // namespace dovra::toolkit

namespace dovra::toolkit {

// Each line break of a text (CR LF, LF CR, CR or LF) as one "\n", for controls that show lines.
QString withLineBreaks(std::string_view windows1252);

// A text that may hold line breaks, shown in one line: each break (CR LF, LF CR, CR or LF)
// becomes " ¶ ", so the user still sees where the lines were.
QString inOneLine(std::string_view windows1252);

} // namespace dovra::toolkit
