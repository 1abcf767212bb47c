// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RecordLineCodec.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// The columns in which the program lists records, left to right, wherever it does: the main
// list, the records of a group of doubles, the CSV table and the printed list. The list and the
// printed list show all but the last, the picture's path, which only a file has use for.
enum class RecordColumn : std::uint8_t {
    SetNumber,
    CapNumber,
    TotalNumber,
    Name,
    Country,
    FoundDate,
    Damage,
    ImagePath,
};
inline constexpr std::size_t recordColumnCount = 8;

// A column shows one of the record's three numbers, in decimal, or one of its texts.
enum class RecordNumber : std::uint8_t { Set, Cap, Total };

struct RecordColumnRule {
    RecordColumn column;
    std::string_view title; // Windows-1252
    bool numeric;
    RecordNumber number; // a number column's
    TextField text;      // a text column's
};

inline constexpr std::array<RecordColumnRule, recordColumnCount> recordColumns{{
    {RecordColumn::SetNumber, "SNR", true, RecordNumber::Set, {}},
    {RecordColumn::CapNumber, "KNR", true, RecordNumber::Cap, {}},
    {RecordColumn::TotalNumber, "GNR", true, RecordNumber::Total, {}},
    {RecordColumn::Name, "Name", false, {}, TextField::Name},
    {RecordColumn::Country, "Land", false, {}, TextField::Country},
    {RecordColumn::FoundDate, "Funddatum", false, {}, TextField::FoundDate},
    {RecordColumn::Damage,
     "Besch\xE4"
     "digungen",
     false,
     {},
     TextField::Damage},
    {RecordColumn::ImagePath, "Bild", false, {}, TextField::ImagePath},
}};

constexpr const RecordColumnRule& recordColumn(RecordColumn column) {
    return recordColumns[static_cast<std::size_t>(column)];
}

// A number column's value, of a record or of a line of the collection file. Inline, as a sort
// reads it of a million records.
constexpr std::int32_t numberOf(const RecordLine& line, RecordNumber number) {
    return number == RecordNumber::Set   ? line.setNumber
           : number == RecordNumber::Cap ? line.capNumber
                                         : line.totalNumber;
}
inline std::int32_t numberOf(const CapRecord& record, RecordNumber number) {
    return number == RecordNumber::Set   ? record.setNumber()
           : number == RecordNumber::Cap ? record.capNumber()
                                         : record.totalNumber();
}

// What a column shows of a record, in Windows-1252: its number in decimal, or at most the first
// `limit` bytes of its text.
std::string columnText(const CapRecord& record, RecordColumn column, std::size_t limit);

} // namespace dovra
