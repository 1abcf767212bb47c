// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionOverview.h"

#include "OverviewRules.h"

#include <algorithm>

namespace dovra {

namespace {

// The key is the country's text unchanged, so countries are grouped byte for byte and an empty
// country gets a group of its own.
void writeCountryKey(const CapRecord& record, std::string& key) {
    key = record.country();
}

void writeRecordDoublesKey(const CapRecord& record, std::string& key) {
    writeDoublesKey(record.name(), record.country(), key);
}

} // namespace

// The overview keeps a pointer to the collection and counts it at once, so its lists hold from
// construction on.
CollectionOverview::CollectionOverview(const CapCollection& collection)
    : collection_(&collection), countries_(&writeCountryKey), doubles_(&writeRecordDoublesKey) {
    rebuild();
}

void CollectionOverview::rebuild() {
    countries_.build(*collection_);
    doubles_.build(*collection_);
    yearOf_.clear();
    // assign zeroes every count, and the vector is indexed by the year itself, with index 0
    // holding the records without a year; yearOf_ is cleared before the resize so no stale entry
    // survives.
    yearCounts_.assign(lastYear + 1, 0);
    yearOf_.resize(static_cast<std::size_t>(collection_->count()));
    for (std::int32_t p = 0; p < collection_->count(); ++p) {
        countYear(p);
    }
}

void CollectionOverview::inserted(std::int32_t position, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    countries_.inserted(*collection_, position, count);
    doubles_.inserted(*collection_, position, count);
    // Zeros are put in first so that the years of the records behind move back with their
    // positions; countYear then overwrites each new entry.
    yearOf_.insert(yearOf_.begin() + position, static_cast<std::size_t>(count), 0);
    for (std::int32_t p = position; p < position + count; ++p) {
        countYear(p);
    }
}

void CollectionOverview::removed(std::int32_t position, std::int32_t count) {
    if (count <= 0) {
        return;
    }
    countries_.removed(position, count);
    doubles_.removed(position, count);
    // The old years are taken out of their counts while yearOf_ still holds them, before the erase
    // drops them.
    for (std::int32_t p = position; p < position + count; ++p) {
        --yearCounts_[yearOf_[static_cast<std::size_t>(p)]];
    }
    yearOf_.erase(yearOf_.begin() + position, yearOf_.begin() + position + count);
}

void CollectionOverview::changed(std::int32_t position) {
    countries_.changed(*collection_, position);
    doubles_.changed(*collection_, position);
    // The record's former year loses one, then countYear adds one to its new year, so an unchanged
    // year ends at the same count.
    --yearCounts_[yearOf_[static_cast<std::size_t>(position)]];
    countYear(position);
}

void CollectionOverview::countYear(std::int32_t position) {
    const int year = yearOfFoundDate(collection_->recordAt(position)->foundDate());
    // The year indexes yearCounts_ directly, so yearOfFoundDate must give a value from 0 to
    // lastYear.
    yearOf_[static_cast<std::size_t>(position)] = static_cast<std::uint16_t>(year);
    ++yearCounts_[static_cast<std::size_t>(year)];
}

std::vector<CountryCount> CollectionOverview::countries() const {
    std::vector<CountryCount> list;
    list.reserve(countries_.groupCount());
    // Ids below idLimit may belong to groups that are empty now, and these are skipped.
    for (PositionGroups::Id id = 0; id < countries_.idLimit(); ++id) {
        if (countries_.size(id) > 0) {
            list.push_back({countries_.first(id), countries_.size(id)});
        }
    }
    const CapCollection& collection = *collection_;
    std::sort(list.begin(), list.end(), [&](const CountryCount& a, const CountryCount& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        // Byte by byte, each unsigned, as the list sorts texts: char_traits compares so.
        return collection.recordAt(a.first)->country() < collection.recordAt(b.first)->country();
    });
    return list;
}

std::vector<YearCount> CollectionOverview::years() const {
    std::vector<YearCount> list;
    // Only years from firstYear to lastYear with a nonzero count are listed, in rising order.
    for (int year = firstYear; year <= lastYear; ++year) {
        if (yearCounts_[static_cast<std::size_t>(year)] > 0) {
            list.push_back({year, yearCounts_[static_cast<std::size_t>(year)]});
        }
    }
    return list;
}

DoublesList CollectionOverview::doubles() const {
    // The list is built in one pass over the current groups and does not follow later changes.
    return DoublesList(doubles_);
}

} // namespace dovra
