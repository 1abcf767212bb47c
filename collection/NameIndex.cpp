// SPDX-License-Identifier: GPL-3.0-or-later
#include "NameIndex.h"

#include "NameFolding.h"
#include "WordDistance.h"

#include <algorithm>
#include <bit>
#include <new>
#include <string>

namespace dovra {
namespace {

// More words than anyone types into a name field; the rest are left out of a query.
constexpr std::size_t maxTypedWords = 16;
// Similarities are reckoned in hundredths of a percent, so that near ones still rank apart.
constexpr std::uint32_t whole = 10000;
constexpr std::uint32_t countryShare = whole / 10;
constexpr std::uint32_t none = TextIds::none;

int allowedErrors(int letters) {
    return (letters + 1) / 5;
}

// A bit per letter, digits sharing bits with letters: a typed letter whose bit a stored word
// lacks needs an error, so too many such letters rule the word out before its distance.
std::uint32_t letterSet(std::string_view word) {
    std::uint32_t set = 0;
    for (const char c : word) {
        set |= std::uint32_t{1} << (static_cast<unsigned char>(c) % 32);
    }
    return set;
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& word : words) {
        text += text.empty() ? "" : " ";
        text += word;
    }
    return text;
}

// A typed word meeting a stored one. Letters are counted twice over (counted2), so that the
// half-counted rest of a word met at its beginning stays whole.
struct Meeting {
    std::uint32_t typed = 0;
    int shared = 0;
    int counted2 = 0;
    int saved2 = 0; // how much less than its whole letters the stored word counts
    int worth() const { return 4 * shared - counted2; }
};

// The two ways a typed word meets a stored one, the better one kept; none when it does not.
bool meet(const TypedWord& typed, std::string_view stored, bool asBeginning, Meeting& meeting) {
    const int lq = typed.length();
    const int lw = static_cast<int>(stored.size());
    const int allowed = allowedErrors(lq);
    if (lw < lq - allowed || (!asBeginning && lw > lq + allowed)) {
        return false;
    }
    const TypedWord::Distances distances = typed.distancesTo(stored, allowed);
    bool met = false;
    if (distances.whole <= allowed) {
        meeting.shared = std::max(lq, lw) - distances.whole;
        meeting.counted2 = 2 * lw;
        met = true;
    }
    if (asBeginning && distances.prefix <= allowed) {
        const Meeting beginning{meeting.typed, lq - distances.prefix, lq + std::max(lq, lw), 0};
        if (!met || beginning.worth() > meeting.worth()) {
            meeting = beginning;
        }
        met = true;
    }
    meeting.saved2 = 2 * lw - meeting.counted2;
    return met;
}

struct Pair {
    int worth = 0;
    std::uint32_t typed = 0;
    std::uint32_t word = 0; // its place in the name
    int shared = 0;
    int saved2 = 0; // how much less than its whole letters the stored word counts
};

} // namespace

struct NameIndex::Query {
    std::vector<TypedWord> typed;
    std::vector<std::uint32_t> letterSets;
    bool lastAsBeginning = false;
    int letters = 0;
};

namespace {

// Hundredths of a percent: the typed words meet the name's words one to one, the most
// worthwhile meetings first.
std::uint32_t score(int typedLetters, std::uint32_t nameLetters, std::vector<Pair>& pairs,
                    std::vector<std::uint32_t>& takenWords) {
    std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) {
        if (a.worth != b.worth) {
            return a.worth > b.worth;
        }
        return a.typed != b.typed ? a.typed < b.typed : a.word < b.word;
    });
    std::uint32_t takenTyped = 0;
    takenWords.clear();
    std::uint64_t shared = 0;
    std::uint64_t saved2 = 0;
    for (const Pair& pair : pairs) {
        if ((takenTyped >> pair.typed) & 1 ||
            std::find(takenWords.begin(), takenWords.end(), pair.word) != takenWords.end()) {
            continue;
        }
        takenTyped |= std::uint32_t{1} << pair.typed;
        takenWords.push_back(pair.word);
        shared += static_cast<std::uint64_t>(pair.shared);
        saved2 += static_cast<std::uint64_t>(pair.saved2);
    }
    const std::uint64_t letters2 =
        2 * static_cast<std::uint64_t>(typedLetters) + 2 * std::uint64_t{nameLetters} - saved2;
    return static_cast<std::uint32_t>(4 * whole * shared / letters2);
}

} // namespace

NameIndex::NameIndex(const CapCollection& collection) : collection_(&collection) {
    rebuild();
}

// Fresh containers rather than cleared ones, so that a rebuild gives back what the names no
// record holds any more took.
void NameIndex::clear() {
    names_.clear();
    uses_ = {};
    wordsStart_ = {0};
    nameWords_ = {};
    nameLetters_ = {};
    unusedNames_ = 0;
    words_.clear();
    wordLetterSet_ = {};
    namesWith_ = {};
    countries_.clear();
    countryKeys_.clear();
    countryKey_ = {};
    nameAt_ = {};
    countryAt_ = {};
}

void NameIndex::rebuild() {
    stale_ = true;
    clear();
    nameAt_.reserve(static_cast<std::size_t>(collection_->count()));
    countryAt_.reserve(static_cast<std::size_t>(collection_->count()));
    for (const CapRecord& record : *collection_) {
        const std::uint32_t name = addName(record.name());
        if (uses_[name]++ == 0) {
            --unusedNames_;
        }
        nameAt_.push_back(name);
        countryAt_.push_back(addCountry(record.country()));
    }
    stale_ = false;
}

std::uint32_t NameIndex::addName(std::string_view name) {
    const std::uint32_t known = names_.size();
    const std::uint32_t id = names_.add(name);
    if (id != known) {
        return id;
    }
    std::uint32_t letters = 0;
    for (const std::string& word : foldedWords(name)) {
        const std::uint32_t vocabulary = words_.size();
        const std::uint32_t w = words_.add(word);
        if (w == vocabulary) {
            wordLetterSet_.push_back(letterSet(word));
            namesWith_.emplace_back();
        }
        // Names come in number order, so a word twice in one name meets its name last.
        if (namesWith_[w].empty() || namesWith_[w].back() != id) {
            namesWith_[w].push_back(id);
        }
        nameWords_.push_back(w);
        letters += static_cast<std::uint32_t>(word.size());
    }
    wordsStart_.push_back(nameWords_.size());
    nameLetters_.push_back(letters);
    uses_.push_back(0);
    ++unusedNames_;
    return id;
}

std::uint32_t NameIndex::addCountry(std::string_view country) {
    const std::uint32_t known = countries_.size();
    const std::uint32_t id = countries_.add(country);
    if (id == known) {
        countryKey_.push_back(countryKeys_.add(joined(foldedWords(country))));
    }
    return id;
}

void NameIndex::read(std::int32_t position, std::uint32_t& name, std::uint32_t& country) {
    const CapRecord& record = *collection_->recordAt(position);
    name = addName(record.name());
    if (uses_[name]++ == 0) {
        --unusedNames_;
    }
    country = addCountry(record.country());
}

void NameIndex::dropUse(std::uint32_t name) {
    if (--uses_[name] == 0) {
        ++unusedNames_;
    }
}

void NameIndex::rebuildWhenMostlyUnused() {
    if (unusedNames_ > 1024 && unusedNames_ > names_.size() - unusedNames_) {
        rebuild();
    }
}

// The collection has changed already and tells the other listeners next, so nothing may
// escape; a stale index catches up whole.
void NameIndex::recordsInserted(std::span<const PositionRange> ranges) {
    try {
        stale_ ? rebuild() : insert(ranges);
    } catch (const std::bad_alloc&) {
        stale_ = true;
    }
}

void NameIndex::recordsRemoved(std::span<const PositionRange> ranges) {
    try {
        stale_ ? rebuild() : remove(ranges);
    } catch (const std::bad_alloc&) {
        stale_ = true;
    }
}

void NameIndex::recordsChanged(PositionRange range) {
    try {
        stale_ ? rebuild() : change(range);
    } catch (const std::bad_alloc&) {
        stale_ = true;
    }
}

void NameIndex::insert(std::span<const PositionRange> ranges) {
    // Ascending, with positions as they are after the insert: each range goes where it ends up
    // once the ones before it are in.
    std::vector<std::uint32_t> names;
    std::vector<std::uint32_t> countries;
    for (const PositionRange& range : ranges) {
        const auto count = static_cast<std::size_t>(range.count);
        names.resize(count);
        countries.resize(count);
        for (std::size_t i = 0; i < count; ++i) {
            read(range.position + static_cast<std::int32_t>(i), names[i], countries[i]);
        }
        nameAt_.insert(nameAt_.begin() + range.position, names.begin(), names.end());
        countryAt_.insert(countryAt_.begin() + range.position, countries.begin(), countries.end());
    }
}

void NameIndex::remove(std::span<const PositionRange> ranges) {
    // Positions as they were before: the last range first, so the others stay where they were.
    for (auto range = ranges.rbegin(); range != ranges.rend(); ++range) {
        const auto from = nameAt_.begin() + range->position;
        std::for_each(from, from + range->count, [this](std::uint32_t name) { dropUse(name); });
        nameAt_.erase(from, from + range->count);
        const auto countryFrom = countryAt_.begin() + range->position;
        countryAt_.erase(countryFrom, countryFrom + range->count);
    }
    rebuildWhenMostlyUnused();
}

void NameIndex::change(PositionRange range) {
    for (std::int32_t p = range.position; p < range.position + range.count; ++p) {
        const auto at = static_cast<std::size_t>(p);
        const std::uint32_t before = nameAt_[at];
        read(p, nameAt_[at], countryAt_[at]);
        dropUse(before);
    }
    rebuildWhenMostlyUnused();
}

// Each name's similarity to the query in hundredths of a percent, 0 for a name no typed word
// meets or that no record holds.
std::vector<std::uint32_t> NameIndex::nameScores(const Query& query) const {
    // The vocabulary's words that typed words meet, and how.
    std::vector<Meeting> meetings;
    std::vector<std::uint32_t> metWords;
    struct Span {
        std::uint32_t first = 0;
        std::uint32_t end = 0;
    };
    std::vector<Span> meetingsOf(words_.size());
    const auto typedCount = static_cast<std::uint32_t>(query.typed.size());
    for (std::uint32_t w = 0; w < words_.size(); ++w) {
        const std::string_view stored = words_.text(w);
        const auto before = meetings.size();
        for (std::uint32_t t = 0; t < typedCount; ++t) {
            const TypedWord& typed = query.typed[t];
            const int missing = std::popcount(query.letterSets[t] & ~wordLetterSet_[w]);
            if (missing > allowedErrors(typed.length())) {
                continue;
            }
            Meeting meeting{t, 0, 0, 0};
            if (meet(typed, stored, query.lastAsBeginning && t + 1 == typedCount, meeting)) {
                meetings.push_back(meeting);
            }
        }
        if (meetings.size() != before) {
            meetingsOf[w] = {static_cast<std::uint32_t>(before),
                             static_cast<std::uint32_t>(meetings.size())};
            metWords.push_back(w);
        }
    }

    // The names that hold a met word, visited in number order: their words, uses and scores
    // then lie ahead in memory rather than anywhere.
    std::vector<std::uint64_t> candidates(names_.size() / 64 + 1, 0);
    for (const std::uint32_t met : metWords) {
        for (const std::uint32_t name : namesWith_[met]) {
            candidates[name / 64] |= std::uint64_t{1} << (name % 64);
        }
    }
    std::vector<std::uint32_t> scores(names_.size(), 0);
    std::vector<Pair> pairs;
    std::vector<std::uint32_t> takenWords;
    for (std::size_t block = 0; block < candidates.size(); ++block) {
        for (std::uint64_t bits = candidates[block]; bits != 0; bits &= bits - 1) {
            const auto name = static_cast<std::uint32_t>(block * 64 + std::countr_zero(bits));
            if (uses_[name] == 0) {
                continue;
            }
            pairs.clear();
            for (std::size_t at = wordsStart_[name]; at < wordsStart_[name + 1]; ++at) {
                const Span met = meetingsOf[nameWords_[at]];
                for (std::uint32_t m = met.first; m < met.end; ++m) {
                    const Meeting& meeting = meetings[m];
                    pairs.push_back({meeting.worth(), meeting.typed,
                                     static_cast<std::uint32_t>(at - wordsStart_[name]),
                                     meeting.shared, meeting.saved2});
                }
            }
            scores[name] = score(query.letters, nameLetters_[name], pairs, takenWords);
        }
    }
    return scores;
}

std::vector<NameIndex::Similar> NameIndex::similar(std::string_view name, std::string_view country,
                                                   std::size_t limit) const {
    std::vector<std::string> words = foldedWords(name);
    if (words.empty() || limit == 0 || stale_) {
        return {};
    }
    Query query;
    query.lastAsBeginning = endsInWord(name) && words.size() <= maxTypedWords;
    words.resize(std::min(words.size(), maxTypedWords));
    for (const std::string& word : words) {
        query.typed.emplace_back(word);
        query.letterSets.push_back(letterSet(query.typed.back().text()));
        query.letters += query.typed.back().length();
    }
    const std::vector<std::uint32_t> scores = nameScores(query);

    const std::string countryWords = joined(foldedWords(country));
    const bool countryChosen = !countryWords.empty();
    const std::uint32_t chosenKey = countryChosen ? countryKeys_.find(countryWords) : none;

    // The best so far as a heap, the one that goes first on top. Positions come in ascending,
    // so a later record with an equal score never displaces one.
    struct Found {
        std::uint32_t score;
        std::int32_t position;
    };
    const auto worse = [](const Found& a, const Found& b) {
        return a.score != b.score ? a.score > b.score : a.position < b.position;
    };
    std::vector<Found> best;
    best.reserve(std::min(limit, nameAt_.size()) + 1);
    for (std::size_t p = 0; p < nameAt_.size(); ++p) {
        std::uint32_t score = scores[nameAt_[p]];
        if (score == 0) {
            continue;
        }
        if (countryChosen) {
            score = score * 9 / 10;
            if (chosenKey != none && countryKey_[countryAt_[p]] == chosenKey) {
                score += countryShare;
            }
        }
        if (best.size() == limit) {
            if (score <= best.front().score) {
                continue;
            }
            std::pop_heap(best.begin(), best.end(), worse);
            best.pop_back();
        }
        best.push_back({score, static_cast<std::int32_t>(p)});
        std::push_heap(best.begin(), best.end(), worse);
    }
    std::sort_heap(best.begin(), best.end(), worse);
    std::vector<Similar> found;
    found.reserve(best.size());
    for (const Found& f : best) {
        // Rounded up, so that only a name met letter for letter shows 100.
        found.push_back({f.position, static_cast<int>((f.score + 99) / 100)});
    }
    return found;
}

std::size_t NameIndex::memoryBytes() const {
    std::size_t bytes = names_.memoryBytes() + words_.memoryBytes() + countries_.memoryBytes() +
                        countryKeys_.memoryBytes();
    bytes += (uses_.capacity() + nameWords_.capacity() + nameLetters_.capacity() +
              wordLetterSet_.capacity() + countryKey_.capacity() + nameAt_.capacity() +
              countryAt_.capacity()) *
             sizeof(std::uint32_t);
    bytes += wordsStart_.capacity() * sizeof(std::size_t);
    bytes += namesWith_.capacity() * sizeof(std::vector<std::uint32_t>);
    for (const std::vector<std::uint32_t>& names : namesWith_) {
        bytes += names.capacity() * sizeof(std::uint32_t);
    }
    return bytes;
}

} // namespace dovra
