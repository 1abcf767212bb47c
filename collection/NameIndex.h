// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "CollectionListener.h"
#include "LargeArrays.h"
#include "TextIds.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dovra {

// The records whose names come closest to a name being typed, for the list of similar caps
// that follows the form keystroke by keystroke.
//
// Similar is judged on folded words (NameFolding), in any order. A typed word meets a stored
// word when at most one typing error per five letters lies between them ((letters + 1) / 5,
// TypedWord); the last typed word, while the text still ends in it, may also meet a stored
// word's beginning. A meeting is worth the letters it shares: the longer word's letters less
// the errors, or for a beginning the typed letters less the errors, the rest of the stored word
// then counted half. Each typed word meets at most one word of a name and the other way round,
// the most worthwhile meetings first. The similarity is the shared letters twice over the
// letters of both sides (Dice's measure), so that missing and extra words both cost. A chosen
// country makes a tenth of it: records of that country gain, the others are still listed.
// Only a record whose name meets some typed word is listed; equal ones by position.
//
// Why it answers within a keystroke at a million records: a collection repeats its names, and
// its names repeat their words. So the index keeps each distinct name once, as the numbers of
// its folded words, and for each distinct word the names that hold it; per record only the
// numbers of its name and country. A query compares its words with the vocabulary only
// (a length and letter check first, then a bit-parallel distance), scores only the names that
// hold a word it met, in number order, and reads the records' name numbers once to pick the
// best, position by position, which also needs no upkeep when positions shift. More in
// docs/similar-names.md.
//
// It hears of the collection's changes as a listener; the collection must outlive it. An insert
// or remove in the middle moves eight bytes per record behind it; names no record uses any
// more stay until they outnumber the used ones, then the index is built anew. A change it
// cannot follow for lack of memory leaves it stale rather than wrong: it then answers nothing
// until the next change or rebuild() reads the whole collection again.
class NameIndex : public CollectionListener {
public:
    static constexpr std::size_t defaultLimit = 50;

    // Builds the index of the collection as it stands.
    explicit NameIndex(const CapCollection& collection);

    struct Similar {
        std::int32_t position = 0;
        int percent = 0; // 1 to 100
        bool operator==(const Similar&) const = default;
    };
    // The records most similar to a typed name and a chosen country (empty for none), best
    // first, at most `limit`. Nothing for a name without words, nor while stale. Of a longer
    // name the first 16 words count, of a longer word the first 64 letters.
    std::vector<Similar> similar(std::string_view name, std::string_view country,
                                 std::size_t limit = defaultLimit) const;

    // Reads the collection anew; stale when that throws std::bad_alloc.
    void rebuild();
    bool stale() const { return stale_; }
    // Distinct names and folded words held, those of records gone included.
    std::uint32_t nameCount() const { return names_.size(); }
    std::uint32_t wordCount() const { return words_.size(); }
    std::size_t memoryBytes() const;

    void recordsInserted(std::span<const PositionRange> ranges) override;
    void recordsRemoved(std::span<const PositionRange> ranges) override;
    void recordsChanged(PositionRange range) override;

private:
    struct Query;
    void clear();
    void insert(std::span<const PositionRange> ranges);
    void remove(std::span<const PositionRange> ranges);
    void change(PositionRange range);
    std::uint32_t addName(std::string_view name);
    std::uint32_t addCountry(std::string_view country);
    void read(std::int32_t position, std::uint32_t& name, std::uint32_t& country);
    void dropUse(std::uint32_t name);
    void rebuildWhenMostlyUnused();
    std::vector<std::uint32_t> nameScores(const Query& query) const;

    const CapCollection* collection_;
    bool stale_ = true;

    TextIds names_;                          // the names' own bytes
    std::vector<std::uint32_t> uses_;        // by name: records that hold it
    std::vector<std::size_t> wordsStart_;    // by name, one more: where its words are in words_
    std::vector<std::uint32_t> nameWords_;   // the names' words, name by name
    std::vector<std::uint32_t> nameLetters_; // by name: its folded letters
    std::uint32_t unusedNames_ = 0;

    TextIds words_;                                     // folded words, the vocabulary
    std::vector<std::uint32_t> wordLetterSet_;          // by word: a bit per letter it holds
    std::vector<std::vector<std::uint32_t>> namesWith_; // by word: the names holding it

    TextIds countries_;                     // the countries' own bytes
    TextIds countryKeys_;                   // their folded words, joined by blanks
    std::vector<std::uint32_t> countryKey_; // by country

    LargeVector<std::uint32_t> nameAt_;    // by position
    LargeVector<std::uint32_t> countryAt_; // by position
};

} // namespace dovra
