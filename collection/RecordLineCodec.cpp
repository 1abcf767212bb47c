// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordLineCodec.h"

#include "ByteWords.h"
#include "LineBreaks.h"
#include "NumberText.h"

#include <charconv>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dovra {

namespace {

bool needsMending(char c) {
    return c == ';' || endsLine(c);
}

// Whether any of the eight bytes is ';' or below '\r' + 1, the bytes that may need mending. A false
// alarm would only cost the byte by byte path, but the test is exact.
bool mayNeedMending(std::uint64_t word) {
    return (bytewords::holds(word, ';') | bytewords::holdsBelow(word, '\r' + 1)) != 0;
}

// Writes the text at `to`, mended so that it cannot break the line; never longer than the text.
char* putMended(std::string_view text, char* to) {
    const char* at = text.data();
    const char* const end = at + text.size();
    // Texts almost never need mending: eight bytes are checked and copied at once until one
    // might. A text of eight bytes or more ends with the eight bytes before its end, overlapping
    // the ones already copied, so that only a text shorter than that goes byte by byte.
    while (end - at >= 8) {
        const std::uint64_t word = bytewords::load(at);
        if (mayNeedMending(word)) {
            break;
        }
        std::memcpy(to, &word, 8);
        at += 8;
        to += 8;
    }
    if (at < end && end - at < 8 && at != text.data()) { // the last word, clean so far
        const std::uint64_t word = bytewords::load(end - 8);
        if (!mayNeedMending(word)) {
            std::memcpy(to + (end - at) - 8, &word, 8);
            return to + (end - at);
        }
    }
    while (at < end) {
        const char c = *at++;
        if (!needsMending(c)) {
            *to++ = c;
        } else if (c == ';') {
            *to++ = ',';
        } else if (const std::size_t length = lineBreakLength(
                       std::string_view(at - 1, static_cast<std::size_t>(end - at + 1)), 0);
                   length > 0) {
            *to++ = ' ';
            at += length - 1;
        } // a NUL is dropped
    }
    return to;
}

char* putNumber(std::int32_t number, char* to) {
    return std::to_chars(to, to + 11, number).ptr;
}

} // namespace

RecordLine splitRecordLine(std::string_view line) {
    // The first eight separators end the eight fields; what follows the eighth is dropped. A
    // search per field would cost a call per field, on a million lines: the line is searched
    // once, sixteen bytes at a time.
    constexpr std::size_t fieldCount = 8;
    std::size_t stops[fieldCount];
    std::size_t found = 0;
    std::size_t i = 0;
    const char* const bytes = line.data();
#if defined(__SSE2__)
    const __m128i separator = _mm_set1_epi8(';');
    for (; i + 16 <= line.size() && found < fieldCount; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, separator)));
        for (; mask != 0 && found < fieldCount; mask &= mask - 1) {
            stops[found++] = i + static_cast<std::size_t>(__builtin_ctz(mask));
        }
    }
#endif
    for (; i < line.size() && found < fieldCount; ++i) {
        if (bytes[i] == ';') {
            stops[found++] = i;
        }
    }
    return recordLineFromStops(line, stops, found);
}

RecordLine recordLineFromStops(std::string_view line, const std::size_t* stops, std::size_t found) {
    const char* const bytes = line.data();
    // Each field from the separators around it, with no array of fields to fill first.
    const auto field = [&](std::size_t k) -> std::string_view {
        if (k > found) {
            return {};
        }
        const std::size_t begin = k == 0 ? 0 : stops[k - 1] + 1;
        const std::size_t end = k < found ? stops[k] : line.size();
        return {bytes + begin, end - begin};
    };
    RecordLine record{numberFromText(field(0)), numberFromText(field(1)), numberFromText(field(2))};
    // The texts follow the three numbers in TextField order.
    std::size_t k = 3;
    for (std::string_view& text : record.texts) {
        text = field(k++);
    }
    return record;
}

void storeRecordLine(const RecordLine& fields, CapRecord& record) {
    record.setSetNumber(fields.setNumber);
    record.setCapNumber(fields.capNumber);
    record.setTotalNumber(fields.totalNumber);
    record.setTexts(fields.texts);
}

char* putRecordLine(const RecordLine& record, char* to) {
    to = putNumber(record.setNumber, to);
    *to++ = ';';
    to = putNumber(record.capNumber, to);
    *to++ = ';';
    to = putNumber(record.totalNumber, to);
    for (const std::string_view text : record.texts) {
        *to++ = ';';
        to = putMended(text, to);
    }
    *to++ = '\r';
    *to++ = '\n';
    return to;
}

} // namespace dovra
