// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapRecord.h"
#include "collection/RecordLineCodec.h"

#include <string>
#include <string_view>

// Lines and records by the codec's own pieces, for tests, fuzzers and benchmarks that want a
// line as a record or a record as a line without a file around it.
namespace dovra::reference {

// Stores the eight fields of a line in the record, all of them.
void readRecordLine(std::string_view line, CapRecord& record);
void readRecordLine(std::string_view line, CapFields& record);
// A line's fields as plain values.
CapFields capFieldsOf(const RecordLine& fields);

// Appends the record as one line ended by CR LF, as putRecordLine writes it.
void appendRecordLine(const RecordLine& record, std::string& out);
void appendRecordLine(const CapRecord& record, std::string& out);
void appendRecordLine(const CapFields& record, std::string& out);

} // namespace dovra::reference
