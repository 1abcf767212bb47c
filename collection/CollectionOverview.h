// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "DoublesList.h"
#include "LargeArrays.h"
#include "PositionGroups.h"

#include <cstdint>
#include <vector>

namespace dovra {

// How many caps a country's text names; the text is that of the record at `first`, the first
// of the country in collection order.
struct CountryCount {
    std::int32_t first = 0;
    std::int32_t count = 0;
    bool operator==(const CountryCount&) const = default;
};

struct YearCount {
    int year = 0; // 0: no date that names a year
    std::int32_t count = 0;
    bool operator==(const YearCount&) const = default;
};

// The counts of the overview: caps per country, per find year, and the groups of doubles. They
// are kept up change by change, each costing a few hashes and, where positions shift, a move of
// about ten bytes per record behind the change; the lists are made when asked.
//
// Countries are told apart byte for byte, as the list's country filter compares them; the empty
// country is one of them. Years come from yearOfFoundDate. Doubles are records whose name and
// country are equal once outer blanks are gone and case is ignored (writeDoublesKey).
//
// Every call reports a change the collection has already made; the collection must outlive the
// overview.
class CollectionOverview {
public:
    explicit CollectionOverview(const CapCollection& collection);

    // Counts the collection anew, as it stands.
    void rebuild();
    // The records now at [position, position + count) came in there.
    void inserted(std::int32_t position, std::int32_t count);
    // The records that stood at [position, position + count) are gone.
    void removed(std::int32_t position, std::int32_t count);
    // The record at the position holds other values than before.
    void changed(std::int32_t position);

    const CapCollection& collection() const { return *collection_; }
    std::int32_t recordCount() const { return countries_.recordCount(); }

    // Every country, the most caps first; equal counts by the country's text, byte by byte.
    std::vector<CountryCount> countries() const;
    // Every year that has caps, earliest first; caps without a year are not among them.
    std::vector<YearCount> years() const;
    std::int32_t undatedCount() const { return yearCounts_[0]; }
    // The groups of two or more doubles, as DoublesList orders them.
    DoublesList doubles() const;

private:
    void countYear(std::int32_t position);

    const CapCollection* collection_;
    PositionGroups countries_;
    PositionGroups doubles_;
    LargeVector<std::uint16_t> yearOf_; // by position, 0 without a year
    std::vector<std::int32_t> yearCounts_;
};

} // namespace dovra
