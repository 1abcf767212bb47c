// SPDX-License-Identifier: GPL-3.0-or-later
#include "TotalNumbers.h"

#include "CapCollection.h"

namespace dovra {

// Builds runs in collection order. For example, the numbers 5, 6, 7, 10 give the runs {5, 3} and
// {10, 1}, with count_ 4.
TotalNumbers TotalNumbers::of(const CapCollection& collection) {
    TotalNumbers numbers;
    for (const CapRecord& record : collection) {
        const std::int32_t number = record.totalNumber();
        if (!numbers.runs_.empty()) {
            Run& last = numbers.runs_.back();
            // Compared in 64 bits: the last number of a run may be the largest there is.
            if (std::int64_t{last.first} + last.length == number) {
                ++last.length;
                ++numbers.count_;
                continue;
            }
        }
        numbers.runs_.push_back({number, 1});
        ++numbers.count_;
    }
    // Trimmed so that bytes(), which counts capacity, reports no spare room.
    numbers.runs_.shrink_to_fit();
    return numbers;
}

void TotalNumbers::restore(CapCollection& collection) const {
    // The collection is told of the new numbers even when put stopped short.
    put(collection);
    collection.announceTotalNumbers();
}

void TotalNumbers::put(CapCollection& collection) const {
    std::int32_t position = 0;
    for (const Run& run : runs_) {
        for (std::int32_t i = 0; i < run.length; ++i, ++position) {
            CapRecord* record = collection.recordForBuilding(position);
            // The collection has fewer records than numbers were kept: the numbers left over are
            // dropped.
            if (!record) {
                return;
            }
            // Cannot overflow: run.first + length - 1 was itself a number that of() read.
            record->setTotalNumber(run.first + i);
        }
    }
}

} // namespace dovra
