// SPDX-License-Identifier: GPL-3.0-or-later
#include "CsvLineCodec.h"

#include "Windows1252.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace dovra {

namespace {

constexpr std::uint64_t ones = 0x0101010101010101;
constexpr std::uint64_t highs = 0x8080808080808080;

// Whether any of the eight bytes is `byte`.
constexpr std::uint64_t holds(std::uint64_t word, unsigned char byte) {
    const std::uint64_t differences = word ^ (ones * byte);
    return (differences - ones) & ~differences & highs;
}

// Whether the text needs quotation marks: any of ";", '"', CR and LF in it.
bool needsQuotes(std::string_view text) {
    const char* at = text.data();
    const char* const end = at + text.size();
    for (; end - at >= 8; at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, at, 8);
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
    std::array<std::array<char, 3>, 128> bytes{};
    std::array<unsigned char, 128> lengths{};

    Utf8Upper() {
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char32_t c = unicodeFromWindows1252(static_cast<unsigned char>(byte));
            std::array<char, 3>& out = bytes[static_cast<std::size_t>(byte - 0x80)];
            unsigned char& length = lengths[static_cast<std::size_t>(byte - 0x80)];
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
            std::uint64_t word = 0;
            std::memcpy(&word, at, 8);
            if (((word & highs) | holds(word, '"') | holds(word, '\0')) == 0) {
                std::memcpy(to, &word, 8);
                at += 8;
                to += 8;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(*at++);
        if (byte >= 0x80) {
            const std::size_t k = byte - 0x80u;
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
    return std::to_chars(to, to + 11, number).ptr;
}

} // namespace

char* putCsvLine(const RecordLine& record, char* to) {
    to = putNumber(record.setNumber, to);
    *to++ = ';';
    to = putNumber(record.capNumber, to);
    *to++ = ';';
    to = putNumber(record.totalNumber, to);
    // The texts in the order of the list's columns, the picture last.
    for (const TextField field : {TextField::Name, TextField::Country, TextField::FoundDate,
                                  TextField::Damage, TextField::ImagePath}) {
        *to++ = ';';
        to = putField(record.texts[field], to);
    }
    *to++ = '\r';
    *to++ = '\n';
    return to;
}

} // namespace dovra
