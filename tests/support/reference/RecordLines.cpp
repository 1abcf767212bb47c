// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordLines.h"

namespace dovra::reference {

// Uses the codec's two steps, splitRecordLine and then storeRecordLine, so the record ends up
// holding every field the line gave.
void readRecordLine(std::string_view line, CapRecord& record) {
    storeRecordLine(splitRecordLine(line), record);
}

void readRecordLine(std::string_view line, CapFields& record) {
    record = capFieldsOf(splitRecordLine(line));
}

// The three numbers are copied by designated initialisers; the texts go through setTexts.
CapFields capFieldsOf(const RecordLine& fields) {
    CapFields record{.setNumber = fields.setNumber,
                     .capNumber = fields.capNumber,
                     .totalNumber = fields.totalNumber};
    record.setTexts(fields.texts);
    return record;
}

// Grows out by longestLine(record) so putRecordLine has room to write at the old end, then shrinks
// out to where it stopped; earlier contents are kept. Example: 10 bytes in out, longestLine 50, 30
// written: out grows to 60, then ends at 40.
void appendRecordLine(const RecordLine& record, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + longestLine(record));
    char* const end = putRecordLine(record, out.data() + start);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

// Gathers the record's numbers and texts into a RecordLine and writes it with the overload above.
void appendRecordLine(const CapRecord& record, std::string& out) {
    appendRecordLine(
        RecordLine{record.setNumber(), record.capNumber(), record.totalNumber(), record.texts()},
        out);
}

void appendRecordLine(const CapFields& record, std::string& out) {
    appendRecordLine(
        RecordLine{record.setNumber, record.capNumber, record.totalNumber, record.texts()}, out);
}

} // namespace dovra::reference
