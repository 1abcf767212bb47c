// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvLineCodec.h"

#include "ByteWords.h"
#include "RecordColumns.h"
#include "Windows1252.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace dovra {

namespace {

// Whether the text needs quotation marks: any of ";", '"', CR and LF in it.
bool needsQuotes(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    // Eight bytes are tested per step with word tests; the bytes left over, fewer than eight, are
    // tested one at a time.
    for (; end - at >= 8; at += 8) {
        using namespace bytewords;
        const std::uint64_t word = load(at);
        if ((holds(word, ';') | holds(word, '"') | holds(word, '\r') | holds(word, '\n')) != 0) {
            return true;
        }
    }
    for (; at < end; ++at) {
        if (*at == ';' || *at == '"' || *at == '\r' || *at == '\n') {
            return true;
        }
    }
    return false;
}

// The UTF-8 bytes of each Windows-1252 byte from 0x80 up, from the program's one table of the
// character set.
struct Utf8Upper {
    // Each entry holds three bytes, and lengths tells how many of them count.
    std::array<std::array<char, 3>, 128> bytes{};
    std::array<unsigned char, 128> lengths{};

    Utf8Upper() {
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char32_t c = unicodeFromWindows1252(static_cast<unsigned char>(byte));
            std::array<char, 3>& out = bytes[static_cast<std::size_t>(byte - 0x80)];
            unsigned char& length = lengths[static_cast<std::size_t>(byte - 0x80)];
            // Values below 0x800 take the two-byte form and all others the three-byte form; for c
            // = 0xE9 the bytes are 0xC3 and 0xA9.
            if (c < 0x800) {
                out = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
                length = 2;
            } else {
                out = {static_cast<char>(0xE0 | (c >> 12)),
                       static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                       static_cast<char>(0x80 | (c & 0x3F))};
                length = 3;
            }
        }
    }
};

const Utf8Upper& utf8Upper() {
    // The table is built once, on first use; a function-local static is initialized exactly once
    // even with several threads.
    static const Utf8Upper table;
    return table;
}

// Writes the text in UTF-8, quotation marks doubled and NULs left out.
char* putConverted(std::string_view text, char* to) {
    const Utf8Upper& upper = utf8Upper();
    const char* at = text.data();
    const char* const end = at + text.size();
    while (at < end) {
        // Most texts are plain ASCII: eight bytes are checked and copied at once.
        if (end - at >= 8) {
            using namespace bytewords;
            const std::uint64_t word = load(at);
            // A word with no byte from 0x80 up, no quotation mark and no NUL is copied unchanged.
            if ((holdsHigh(word) | holds(word, '"') | holds(word, '\0')) == 0) {
                std::memcpy(to, &word, 8);
                at += 8;
                to += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(*at++);
        if (byte >= 0x80) {
            const std::size_t k = byte - 0x80u;
            // Three bytes are always copied, but `to` only moves by the sequence's length; the
            // extra byte stays inside the three bytes per input byte that longestCsvLine allows,
            // and the next write overwrites it.
            std::memcpy(to, upper.bytes[k].data(), 3);
            to += upper.lengths[k];
        } else if (byte == '"') {
            *to++ = '"';
            *to++ = '"';
        } else if (byte != '\0') {
            *to++ = static_cast<char>(byte);
        }
    }
    return to;
}

char* putField(std::string_view text, char* to) {
    if (!needsQuotes(text)) {
        return putConverted(text, to);
    }
    *to++ = '"';
    to = putConverted(text, to);
    *to++ = '"';
    return to;
}

char* putNumber(std::int32_t number, char* to) {
    // 11 bytes fit the longest int32, "-2147483648".
    return std::to_chars(to, to + 11, number).ptr;
}

} // namespace

std::string_view csvTableStart() {
    static const std::string start = [] {
        // The table starts with the byte-order mark, then the header line.
        std::string line = "\xEF\xBB\xBF";
        for (const RecordColumnRule& column : recordColumns) {
            // Every column but the first gets a ";" in front of it.
            if (column.column != recordColumns.front().column) {
                line += ';';
            }
            // Three bytes per title byte is the most putConverted can write; the string is then
            // cut to what was written.
            std::string title(3 * column.title.size(), '\0');
            title.resize(
                static_cast<std::size_t>(putConverted(column.title, title.data()) - title.data()));
            line += title;
        }
        return line + "\r\n";
    }();
    return start;
}

char* putCsvLine(const RecordLine& record, char* to) {
    for (const RecordColumnRule& column : recordColumns) {
        // Each field is followed by ";", so fields that are numbers and fields that are texts end
        // the same way.
        to = column.numeric ? putNumber(numberOf(record, column.number), to)
                            : putField(record.texts[column.text], to);
        *to++ = ';';
    }
    // The line always has at least one column, so to[-1] is the last ";".
    to[-1] = '\r'; // in place of the last column's ";"
    *to++ = '\n';
    return to;
}

} // namespace dovra
