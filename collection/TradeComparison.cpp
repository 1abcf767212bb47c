// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeComparison.h"

#include "NameFolding.h"
#include "OverviewRules.h"

#include <algorithm>
#include <array>
#include <utility>

namespace dovra {

namespace {

// What each character folds to, laid out for the loop that folds a million names: most fold to
// one letter; the others end a word, are dropped, or spell out as two letters.
struct Folds {
    std::array<char, 256> single{};
    std::array<bool, 256> endsWord{};
    std::array<std::string_view, 256> letters{};
};

const Folds& folds() {
    static const Folds table = [] {
        Folds folds;
        for (std::size_t c = 0; c < 256; ++c) {
            const std::string_view folded = foldedCharacter(static_cast<unsigned char>(c));
            folds.endsWord[c] = folded == " ";
            folds.single[c] = folded.size() == 1 && !folds.endsWord[c] ? folded[0] : '\0';
            folds.letters[c] = folds.endsWord[c] ? std::string_view() : folded;
        }
        return folds;
    }();
    return table;
}

bool isAou(char letter) {
    return letter == 'a' || letter == 'o' || letter == 'u';
}

// Writes the folded words of the text run together, as foldedWords spells them, at `out`, room
// for two bytes a character; returns the end. An "e" behind an "a", "o" or "u" of the same word
// is dropped, so the word's beginning is kept track of.
char* putFolded(std::string_view text, char* out) {
    const Folds& table = folds();
    char* wordBegin = out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const char single = table.single[byte]; single != '\0') {
            if (single != 'e' || out == wordBegin || !isAou(out[-1])) {
                *out++ = single;
            }
        } else if (table.endsWord[byte]) {
            wordBegin = out;
        } else {
            for (const char letter : table.letters[byte]) {
                if (letter != 'e' || out == wordBegin || !isAou(out[-1])) {
                    *out++ = letter;
                }
            }
        }
    }
    return out;
}

// Their caps by key, each once, in one flat table: a million lookups, most of them misses, each
// cost a hash and mostly one slot, where a node per key would cost a jump through memory more.
class KeyTable {
public:
    explicit KeyTable(std::size_t expected) {
        std::size_t size = 16;
        while (size < 2 * expected) {
            size *= 2;
        }
        slots_.assign(size, 0);
        mask_ = size - 1;
    }

    // The key's number, from 0 in the order first added, and whether it was new.
    std::pair<std::uint32_t, bool> add(std::string_view key) {
        const std::uint64_t hash = hashBytes(key);
        std::size_t at = hash & mask_;
        for (;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) {
                break;
            }
            const auto number = static_cast<std::uint32_t>(slot) - 1;
            if ((slot >> 32) == (hash >> 32) && keyAt(number) == key) {
                return {number, false};
            }
        }
        const auto number = static_cast<std::uint32_t>(ends_.size());
        keys_ += key;
        ends_.push_back(keys_.size());
        slots_[at] = (hash >> 32 << 32) | (number + 1);
        return {number, true};
    }

    // The key's number, or -1.
    std::int64_t find(std::string_view key) const {
        const std::uint64_t hash = hashBytes(key);
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const std::uint64_t slot = slots_[at];
            if (slot == 0) {
                return -1;
            }
            const auto number = static_cast<std::uint32_t>(slot) - 1;
            if ((slot >> 32) == (hash >> 32) && keyAt(number) == key) {
                return number;
            }
        }
    }

private:
    std::string_view keyAt(std::uint32_t number) const {
        const std::size_t begin = number == 0 ? 0 : ends_[number - 1];
        return std::string_view(keys_).substr(begin, ends_[number] - begin);
    }

    std::vector<std::uint64_t> slots_; // the high half of the hash, and the number + 1; 0 free
    std::size_t mask_ = 0;
    std::string keys_;
    std::vector<std::size_t> ends_;
};

} // namespace

void writeTradeKey(std::string_view name, std::string_view country, std::string& key) {
    key.resize(2 * (name.size() + country.size()) + 1);
    char* out = putFolded(name, key.data());
    *out++ = '|';
    out = putFolded(country, out);
    key.resize(static_cast<std::size_t>(out - key.data()));
}

TradeComparison compareTradeList(const TradeList& theirs, const CapCollection& mine,
                                 const DoublesList& myDoubles) {
    // Their caps, each once: the index into `caps` and whether I have it.
    struct Cap {
        TradeComparison::Missing missing;
        bool mine = false;
    };
    std::vector<Cap> caps;
    KeyTable byKey(theirs.size());
    std::string key;
    for (std::size_t line = 0; line < theirs.size(); ++line) {
        writeTradeKey(theirs.name(line), theirs.country(line), key);
        if (key.size() == 1) { // nothing but the "|"
            continue;
        }
        const auto [number, added] = byKey.add(key);
        if (added) {
            caps.push_back({{static_cast<std::uint32_t>(line), 0}, false});
        }
        ++caps[number].missing.count;
    }

    for (const CapRecord& record : mine) {
        writeTradeKey(record.name(), record.country(), key);
        if (const std::int64_t found = byKey.find(key); found >= 0) {
            caps[static_cast<std::size_t>(found)].mine = true;
        }
    }

    TradeComparison comparison;
    for (const Cap& cap : caps) {
        if (!cap.mine) {
            comparison.missing.push_back(cap.missing);
        }
    }
    for (std::size_t group = 0; group < myDoubles.size(); ++group) {
        const CapRecord* first = mine.recordAt(myDoubles.first(group));
        if (first == nullptr) {
            continue;
        }
        writeTradeKey(first->name(), first->country(), key);
        if (byKey.find(key) < 0) {
            comparison.doublesTheyLack.push_back(group);
        }
    }
    return comparison;
}

} // namespace dovra
