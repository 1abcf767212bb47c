// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// A typed word, compared with many stored words for how many typing errors lie between them:
// a wrong, missing or extra letter, or two neighbouring letters swapped, each count one (the
// optimal string alignment distance). The typed word is set up once, so that a comparison costs
// a few instructions per letter of the stored word, whatever the typed word's length
// (Hyyrö's bit-parallel form of the distance).
class TypedWord {
public:
    // Longer words are cut: nobody types a longer one in a name.
    static constexpr std::size_t maxLength = 64;

    explicit TypedWord(std::string_view word);

    const std::string& text() const { return text_; }
    int length() const { return static_cast<int>(text_.size()); }

    struct Distances {
        int whole = 0;  // to the stored word
        int prefix = 0; // to the closest beginning of it, the empty one and the whole included
    };
    // Distances above `limit` come back as limit + 1; a stored word far longer than the typed
    // one is then read only as far as a beginning can still be close.
    Distances distancesTo(std::string_view stored, int limit) const;

private:
    std::string text_;
    std::array<std::uint64_t, 256> where_{}; // per character, the bits of its places in text_
};

} // namespace dovra
