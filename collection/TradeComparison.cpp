// SPDX-License-Identifier: GPL-3.0-or-later
#include "TradeComparison.h"

#include "NameFolding.h"
#include "OverviewRules.h"

#include <unordered_map>

namespace dovra {

namespace {

// The folded words of the text run together, as foldedWords spells them: an "e" behind an "a",
// "o" or "u" of the same word is dropped, so the word's beginning is kept track of.
void appendFolded(std::string_view text, std::string& key) {
    std::size_t wordBegin = key.size();
    for (const char c : text) {
        const std::string_view folded = foldedCharacter(static_cast<unsigned char>(c));
        if (folded == " ") {
            wordBegin = key.size();
            continue;
        }
        for (const char letter : folded) {
            const bool afterAou = key.size() > wordBegin &&
                                  (key.back() == 'a' || key.back() == 'o' || key.back() == 'u');
            if (letter != 'e' || !afterAou) {
                key.push_back(letter);
            }
        }
    }
}

struct KeyHash {
    std::size_t operator()(const std::string& key) const {
        return static_cast<std::size_t>(hashBytes(key));
    }
};

} // namespace

void writeTradeKey(std::string_view name, std::string_view country, std::string& key) {
    key.clear();
    appendFolded(name, key);
    key.push_back('|');
    appendFolded(country, key);
}

TradeComparison compareTradeList(const TradeList& theirs, const CapCollection& mine,
                                 const DoublesList& myDoubles) {
    // Their caps, each once: the index into `caps` and whether I have it.
    struct Cap {
        TradeComparison::Missing missing;
        bool mine = false;
    };
    std::vector<Cap> caps;
    std::unordered_map<std::string, std::uint32_t, KeyHash> byKey;
    byKey.reserve(theirs.size());
    std::string key;
    for (std::size_t line = 0; line < theirs.size(); ++line) {
        writeTradeKey(theirs.name(line), theirs.country(line), key);
        if (key.size() == 1) { // nothing but the "|"
            continue;
        }
        const auto [at, added] = byKey.try_emplace(key, static_cast<std::uint32_t>(caps.size()));
        if (added) {
            caps.push_back({{static_cast<std::uint32_t>(line), 0}, false});
        }
        ++caps[at->second].missing.count;
    }

    for (const CapRecord& record : mine) {
        writeTradeKey(record.name(), record.country(), key);
        if (const auto found = byKey.find(key); found != byKey.end()) {
            caps[found->second].mine = true;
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
        if (!byKey.contains(key)) {
            comparison.doublesTheyLack.push_back(group);
        }
    }
    return comparison;
}

} // namespace dovra
