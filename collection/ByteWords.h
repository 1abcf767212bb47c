// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Eight bytes of a text tested at once, as one 64-bit word: the texts of a collection are
// nearly all plain, so the line rules and the export go byte by byte only through the word that
// holds a byte they look for. Each test is exact: nonzero when some byte of the word matches,
// zero otherwise, though the bits set need not mark which byte it is. Inline, as the callers
// run over every byte of a file.
namespace dovra::bytewords {

inline constexpr std::size_t wordSize = 8;
inline constexpr std::uint64_t ones = 0x0101010101010101;
inline constexpr std::uint64_t highs = 0x8080808080808080;

// The eight bytes from `at`, wherever they lie.
inline std::uint64_t load(const char* at) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, wordSize);
    return word;
}

// Some byte is below `limit`, which may be at most 0x80.
constexpr std::uint64_t holdsBelow(std::uint64_t word, unsigned char limit) {
    return (word - ones * limit) & ~word & highs;
}

// Some byte is `byte`.
constexpr std::uint64_t holds(std::uint64_t word, unsigned char byte) {
    return holdsBelow(word ^ (ones * byte), 1);
}

// Some byte is 0x80 or above.
constexpr std::uint64_t holdsHigh(std::uint64_t word) {
    return word & highs;
}

} // namespace dovra::bytewords
