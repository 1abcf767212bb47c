// SPDX-License-Identifier: GPL-3.0-or-later
#include "NumberText.h"

#include <charconv>
#include <limits>

namespace dovra {

std::int32_t numberFromText(std::string_view text) {
    // Nearly every number of a file is a few plain digits: those need none of the rules below.
    if (!text.empty() && text.size() <= 9) {
        std::int32_t value = 0;
        std::size_t k = 0;
        for (; k < text.size(); ++k) {
            const unsigned digit = static_cast<unsigned char>(text[k]) - unsigned{'0'};
            if (digit > 9) {
                break;
            }
            value = value * 10 + static_cast<std::int32_t>(digit);
        }
        if (k == text.size()) {
            return value;
        }
    }
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    // Magnitude up to one past the largest positive value is enough to saturate both ways.
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (magnitude < limit) {
            magnitude = magnitude * 10 + (text[i] - '0');
        }
    }
    if (magnitude > limit) {
        magnitude = limit;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max()) {
        return std::numeric_limits<std::int32_t>::max();
    }
    return static_cast<std::int32_t>(value);
}

std::string textFromNumber(std::int32_t number) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    return std::string(buffer, result.ptr);
}

std::string capCaption(std::int32_t setNumber, std::int32_t capNumber) {
    return textFromNumber(setNumber) + '/' + textFromNumber(capNumber);
}

} // namespace dovra
