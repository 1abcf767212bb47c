// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "collection/CapCollection.h"
#include "collection/CollectionListener.h"
#include "collection/Statistics.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dovra {

// What the last list refresh found, kept while the collection stays as it was. A further letter
// typed into NameField only narrows the rows: a record whose name does not hold the shorter
// text cannot hold the longer one, so only the records that showed need be looked at again.
// The statistics are of the whole collection, whatever the filters, and stay as they were too.
// Any change to the collection makes the memo forget.
class ListMemo final : private CollectionListener {
public:
    explicit ListMemo(CapCollection& collection);
    ~ListMemo() override;
    ListMemo(const ListMemo&) = delete;
    ListMemo& operator=(const ListMemo&) = delete;

    // The filters of a refresh; a set or country that does not filter is empty.
    struct Filters {
        bool bySet = false;
        std::int32_t set = 0;
        bool byCountry = false;
        std::string country;
        std::string name;
    };
    // True when the memo holds the rows of filters that those are a narrowing of.
    bool narrows(const Filters& filters) const;

    // A refresh walked the whole collection: the positions shown are marked one by one.
    void startWalk(const Filters& filters);
    void markShown(std::int32_t position) {
        if (walking_) {
            shown_[static_cast<std::size_t>(position) / 64] |=
                std::uint64_t(1) << (static_cast<unsigned>(position) % 64);
        }
    }
    void endWalk(const StatisticsFigures& figures);

    // A narrowing refresh: each position that showed, in collection order, is asked again, and
    // only those that still show stay marked.
    template <class StillShown> void narrow(const Filters& filters, StillShown stillShown) {
        // Marks half cleared are no memo of either name: forgotten, should the asking throw.
        valid_ = false;
        for (std::size_t word = 0; word < shown_.size(); ++word) {
            std::uint64_t bits = shown_[word];
            while (bits != 0) {
                const int bit = __builtin_ctzll(bits);
                bits &= bits - 1;
                const auto position = static_cast<std::int32_t>(word * 64 + unsigned(bit));
                if (!stillShown(position)) {
                    shown_[word] &= ~(std::uint64_t(1) << unsigned(bit));
                }
            }
        }
        filters_.name = filters.name;
        valid_ = true;
    }
    const StatisticsFigures& figures() const { return figures_; }

    void forget() { valid_ = false; }

private:
    void recordsInserted(std::span<const PositionRange> ranges) override;
    void recordsRemoved(std::span<const PositionRange> ranges) override;
    void recordsChanged(PositionRange range) override;
    void totalNumbersChanged() override;

    CapCollection& collection_;
    bool valid_ = false;
    bool walking_ = false; // false when there was no memory for the marks: nothing is kept
    Filters filters_;
    std::vector<std::uint64_t> shown_; // a bit per position
    StatisticsFigures figures_;
};

} // namespace dovra
