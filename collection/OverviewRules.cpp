// SPDX-License-Identifier: GPL-3.0-or-later
#include "OverviewRules.h"

#include <array>
#include <cstring>

namespace dovra {

namespace {

constexpr std::array<unsigned char, 256> smallLetters = [] {
    std::array<unsigned char, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte);
    }
    for (int byte = 'A'; byte <= 'Z'; ++byte) {
        table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte + 0x20);
    }
    for (int byte = 0xC0; byte <= 0xDE; ++byte) {
        if (byte != 0xD7) { // the multiplication sign has no small form
            table[static_cast<std::size_t>(byte)] = static_cast<unsigned char>(byte + 0x20);
        }
    }
    table[0x8A] = 0x9A; // Š
    table[0x8C] = 0x9C; // Œ
    table[0x8E] = 0x9E; // Ž
    table[0x9F] = 0xFF; // Ÿ
    return table;
}();

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits at the front of the text, between min and max of them, as a number; the text
// keeps what follows. -1 when there are fewer or more.
int takeDigits(std::string_view& text, std::size_t min, std::size_t max) {
    std::size_t n = 0;
    int value = 0;
    while (n < text.size() && isDigit(text[n])) {
        if (n == max) {
            return -1;
        }
        value = value * 10 + (text[n] - '0');
        ++n;
    }
    if (n < min) {
        return -1;
    }
    text.remove_prefix(n);
    return value;
}

bool takePoint(std::string_view& text) {
    if (text.empty() || text.front() != '.') {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

int daysInMonth(int month, int year) {
    constexpr std::array<int, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[static_cast<std::size_t>(month - 1)];
}

} // namespace

std::string_view withoutOuterBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

unsigned char smallLetter(unsigned char byte) {
    return smallLetters[byte];
}

void writeDoublesKey(std::string_view name, std::string_view country, std::string& key) {
    name = withoutOuterBlanks(name);
    country = withoutOuterBlanks(country);
    // The name's length first, so that no byte can move between name and country.
    const std::size_t nameLength = name.size();
    key.resize(sizeof nameLength + name.size() + country.size());
    std::memcpy(key.data(), &nameLength, sizeof nameLength);
    char* out = key.data() + sizeof nameLength;
    for (const std::string_view text : {name, country}) {
        for (const char c : text) {
            *out++ = static_cast<char>(smallLetters[static_cast<unsigned char>(c)]);
        }
    }
}

std::uint64_t hashBytes(std::string_view bytes) {
    // Eight bytes a step: keys are some thirty bytes long and hashed once per record.
    constexpr std::uint64_t factor = 0x9E3779B97F4A7C15ull;
    std::uint64_t hash = bytes.size() * factor;
    std::size_t at = 0;
    for (; at + 8 <= bytes.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, 8);
        hash = (hash ^ word) * factor;
        hash ^= hash >> 29;
    }
    if (at < bytes.size()) {
        std::uint64_t rest = 0;
        std::memcpy(&rest, bytes.data() + at, bytes.size() - at);
        hash = (hash ^ rest) * factor;
    }
    // The final mix of MurmurHash3.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    hash *= 0xc4ceb9fe1a85ec53ull;
    return hash ^ (hash >> 33);
}

int yearOfFoundDate(std::string_view foundDate) {
    std::string_view text = withoutOuterBlanks(foundDate);
    const int day = takeDigits(text, 1, 2);
    if (day < 0 || !takePoint(text)) {
        return 0;
    }
    const int month = takeDigits(text, 1, 2);
    if (month < 0 || !takePoint(text)) {
        return 0;
    }
    const int year = takeDigits(text, 4, 4);
    if (year < firstYear || !text.empty() || month < 1 || month > 12 || day < 1 ||
        day > daysInMonth(month, year)) {
        return 0;
    }
    return year;
}

std::string shareText(std::int64_t count, std::int64_t total) {
    std::int64_t tenths = 0;
    if (total != 0) {
        // Tenths of a percent, exactly: count * 1000 / total rounded half away from zero.
        const std::int64_t doubled = 2 * count * 1000 / total;
        tenths = (doubled + (doubled < 0 ? -1 : 1)) / 2;
    }
    const std::int64_t magnitude = tenths < 0 ? -tenths : tenths;
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10) + ',' + std::to_string(magnitude % 10) + " %";
    return text;
}

} // namespace dovra
