// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameReference.h"

#include "collection/NameFolding.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>

namespace dovra::reference {

// d[i][j] is the fewest insertions, deletions, replacements and neighbour swaps turning the first
// i typed letters into the first j stored ones; row 0 and column 0 count pure insertions or
// deletions.
std::vector<int> alignmentRow(const std::string& typed, const std::string& stored) {
    const std::size_t m = typed.size();
    const std::size_t n = stored.size();
    std::vector<std::vector<int>> d(m + 1, std::vector<int>(n + 1));
    for (std::size_t i = 0; i <= m; ++i) {
        d[i][0] = static_cast<int>(i);
    }
    for (std::size_t j = 0; j <= n; ++j) {
        d[0][j] = static_cast<int>(j);
    }
    for (std::size_t i = 1; i <= m; ++i) {
        for (std::size_t j = 1; j <= n; ++j) {
            const int cost = typed[i - 1] == stored[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of two neighbours costs one step, so "bitbruger" is 1 from "bitburger", not
            // 2.
            if (i > 1 && j > 1 && typed[i - 1] == stored[j - 2] && typed[i - 2] == stored[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    // At index j, the row gives the distance to stored's first j letters, so its minimum is the
    // distance to the closest beginning, j = 0 included.
    return d[m];
}

namespace {

using Words = std::vector<std::string>;

// The distance to the whole stored word and to its closest beginning.
std::pair<int, int> distances(const std::string& typed, const std::string& stored) {
    const std::vector<int> row = alignmentRow(typed, stored);
    return {row.back(), *std::min_element(row.begin(), row.end())};
}

// worth ranks the pairs; shared adds to the numerator; counted2 is what the stored word counts,
// doubled, in the denominator: 2 * lw for a whole word, lq + max(lq, lw) for a beginning.
struct Pair {
    int worth;
    std::size_t typed;
    std::size_t word;
    int shared;
    int counted2;
};

// Hundredths of a percent, 0 when no typed word meets a word of the name.
std::uint64_t nameScore(const Words& typed, bool lastAsBeginning, const Words& name) {
    std::vector<Pair> pairs;
    for (std::size_t t = 0; t < typed.size(); ++t) {
        const int lq = static_cast<int>(typed[t].size());
        // One step per five letters, rounded: 0 for up to 3 letters, 1 for 4-8, 2 for 9-13.
        const int allowed = (lq + 1) / 5;
        for (std::size_t j = 0; j < name.size(); ++j) {
            const int lw = static_cast<int>(name[j].size());
            const auto [whole, prefix] = distances(typed[t], name[j]);
            std::vector<Pair> ways;
            if (whole <= allowed) {
                const int shared = std::max(lq, lw) - whole;
                ways.push_back({4 * shared - 2 * lw, t, j, shared, 2 * lw});
            }
            // Only the last typed word may match a beginning: "bitbu" against "bitburger" shares
            // 5, counts 5 + 9 = 14, worth 6.
            if (lastAsBeginning && t + 1 == typed.size() && prefix <= allowed) {
                const int shared = lq - prefix;
                const int counted2 = lq + std::max(lq, lw);
                ways.push_back({4 * shared - counted2, t, j, shared, counted2});
            }
            if (!ways.empty()) {
                // The whole word on equal worth.
                pairs.push_back(ways.size() == 2 && ways[1].worth > ways[0].worth ? ways[1]
                                                                                  : ways[0]);
            }
        }
    }
    // Best worth first, then lower typed index, then lower word index, so the greedy pick below is
    // deterministic.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        return std::tie(b.worth, a.typed, a.word) < std::tie(a.worth, b.typed, b.word);
    });
    std::vector<bool> typedTaken(typed.size());
    std::vector<bool> wordTaken(name.size());
    std::uint64_t shared = 0;
    std::uint64_t letters2 = 0;
    for (const std::string& word : typed) {
        letters2 += 2 * word.size();
    }
    for (const std::string& word : name) {
        letters2 += 2 * word.size();
    }
    // Greedy: each typed word and each name word joins at most one pair; a pair with a taken side
    // is skipped.
    for (const Pair& pair : pairs) {
        if (typedTaken[pair.typed] || wordTaken[pair.word]) {
            continue;
        }
        typedTaken[pair.typed] = wordTaken[pair.word] = true;
        shared += static_cast<std::uint64_t>(pair.shared);
        // The stored word's full 2 * lw gives way to counted2; for a whole word the two are equal.
        letters2 -= 2 * name[pair.word].size() - static_cast<std::uint64_t>(pair.counted2);
    }
    // This is 200 * shared over all letters in hundredths of a percent: "bitburgr pils" against
    // "bitburger pils" shares 12 of 25 letters, 9600.
    return shared == 0 ? 0 : 40000 * shared / letters2;
}

std::string joined(const Words& words) {
    std::string text;
    for (const std::string& word : words) {
        text += (text.empty() ? "" : " ") + word;
    }
    return text;
}

} // namespace

std::vector<NameIndex::Similar> similarNames(const CapCollection& collection, std::string_view name,
                                             std::string_view country, std::size_t limit) {
    Words typed = foldedWords(name);
    if (typed.empty()) {
        return {};
    }
    // The last word counts as a beginning only if the text ends in it and the 16-word cap cut
    // nothing off.
    const bool lastAsBeginning = endsInWord(name) && typed.size() <= 16;
    typed.resize(std::min<std::size_t>(typed.size(), 16));
    for (std::string& word : typed) {
        word.resize(std::min<std::size_t>(word.size(), 64));
    }
    // Countries compare as folded words joined by single blanks, ignoring case, accents and extra
    // blanks.
    const std::string chosen = joined(foldedWords(country));

    std::vector<std::pair<std::uint64_t, std::int32_t>> scored; // score, position
    for (std::int32_t p = 0; p < collection.count(); ++p) {
        const CapRecord& record = *collection.recordAt(p);
        std::uint64_t score = nameScore(typed, lastAsBeginning, foldedWords(record.name()));
        if (score == 0) {
            continue;
        }
        if (!chosen.empty()) {
            // The name keeps nine tenths and a matching country adds 1000, a tenth of a full
            // score.
            score = score * 9 / 10 + (joined(foldedWords(record.country())) == chosen ? 1000 : 0);
        }
        scored.emplace_back(score, p);
    }
    std::sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<NameIndex::Similar> found;
    for (std::size_t i = 0; i < std::min(limit, scored.size()); ++i) {
        // Rounds up, so 6428 gives 65 and every kept score gives at least 1 percent.
        found.push_back({scored[i].second, static_cast<int>((scored[i].first + 99) / 100)});
    }
    return found;
}

} // namespace dovra::reference
