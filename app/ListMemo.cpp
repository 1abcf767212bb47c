// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListMemo.h"

#include <new>
#include <string_view>

namespace dovra {

ListMemo::ListMemo(CapCollection& collection) : collection_(collection) {
    collection_.subscribe(this);
}

ListMemo::~ListMemo() {
    collection_.unsubscribe(this);
}

bool ListMemo::narrows(const Filters& filters) const {
    return valid_ && filters.bySet == filters_.bySet && filters.set == filters_.set &&
           filters.byCountry == filters_.byCountry && filters.country == filters_.country &&
           std::string_view(filters.name).find(filters_.name) != std::string_view::npos;
}

void ListMemo::startWalk(const Filters& filters) {
    valid_ = false;
    walking_ = false;
    try {
        filters_ = filters;
        shown_.assign((static_cast<std::size_t>(collection_.count()) + 63) / 64, 0);
        walking_ = true;
    } catch (const std::bad_alloc&) {
        // The refresh goes on without a memo; the next one walks the whole collection again.
    }
}

// Whatever changed, the marks and the statistics may be out of date.
void ListMemo::recordsInserted(std::span<const PositionRange>) {
    forget();
}

void ListMemo::recordsRemoved(std::span<const PositionRange>) {
    forget();
}

void ListMemo::recordsChanged(PositionRange) {
    forget();
}

void ListMemo::totalNumbersChanged() {
    forget();
}

void ListMemo::endWalk(const StatisticsFigures& figures) {
    figures_ = figures;
    valid_ = walking_;
    walking_ = false;
}

} // namespace dovra
