// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapRecord.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace dovra {

// A record as a line of the collection file and back: the three numbers and the five texts in
// TextField order, separated by ";". Only the line itself: cutting a file into lines and
// writing lines into a file are the reader's and the writer's.

// A byte that ends a line: CR, LF or NUL. No field holds one, nor a ";".
constexpr bool endsLine(char c) {
    // One compare rules out almost every byte of a text.
    return static_cast<unsigned char>(c) <= '\r' && (c == '\r' || c == '\n' || c == '\0');
}

// A line's fields as the reading rules take them: fields the line lacks are 0 or the empty text,
// fields past the eighth are ignored. The texts are views into the line.
struct RecordLine {
    std::int32_t setNumber = 0;
    std::int32_t capNumber = 0;
    std::int32_t totalNumber = 0;
    RecordTexts texts{};
};
RecordLine splitRecordLine(std::string_view line);
// The same, for a line whose first `found` separators (at most eight) are known: at `stops`,
// counted from the line's start.
RecordLine recordLineFromStops(std::string_view line, const std::size_t* stops, std::size_t found);

// Stores the eight fields of a line in the record, all of them; a collection's record gets
// the line's text bytes in one copy.
void storeRecordLine(const RecordLine& fields, CapRecord& record);

// Room for the longest line the record can give: three numbers of at most 11 characters, the
// texts, seven separators and CR LF. Inline, as a save asks it of every record.
inline std::size_t longestLine(const RecordLine& record) {
    std::size_t longest = 3 * 11 + 7 + 2;
    for (const std::string_view text : record.texts) {
        longest += text.size();
    }
    return longest;
}
// Writes the record as one line ended by CR LF into room of longestLine(record) bytes; returns
// its end. A text that holds ";", a line break or a NUL would shift or split the record when
// read back, so there each line break (CR LF, LF CR, CR or LF) becomes one blank, a NUL is
// dropped and ";" becomes ",".
char* putRecordLine(const RecordLine& record, char* to);

} // namespace dovra
