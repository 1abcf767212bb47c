// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordLineCodec.h"

#include <cstddef>
#include <string_view>

namespace dovra {

// A record as a line of a table for spreadsheets, the export's format beside the collection
// file: UTF-8, the fields in the order of the record columns and separated by ";", each line
// ended by CR LF, as German spreadsheets open a file with a double click. A field that holds ";",
// a quotation mark, CR or LF stands in quotation marks, each quotation mark in it doubled (RFC
// 4180), so that line breaks stay inside their field. NUL bytes are left out: no spreadsheet
// keeps them, and some readers stop at them.

// What a table starts with: the UTF-8 byte-order mark, by which spreadsheets know the
// character set, and the header line of the column titles (RecordColumns.h).
std::string_view csvTableStart();

// Room for the longest line the record can give: a Windows-1252 byte takes at most three bytes
// of UTF-8, and a quotation mark two.
inline std::size_t longestCsvLine(const RecordLine& record) {
    std::size_t longest = 3 * 11 + 7 + 2 + 2 * textFieldCount;
    for (const std::string_view text : record.texts) {
        longest += 3 * text.size();
    }
    return longest;
}

// Writes the record as one line into room of longestCsvLine(record) bytes; returns its end.
char* putCsvLine(const RecordLine& record, char* to);

} // namespace dovra
