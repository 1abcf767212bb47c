// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordDistance.h"

#include <algorithm>

namespace dovra {

TypedWord::TypedWord(std::string_view word) : text_(word.substr(0, maxLength)) {
    for (std::size_t i = 0; i < text_.size(); ++i) {
        where_[static_cast<unsigned char>(text_[i])] |= std::uint64_t{1} << i;
    }
}

// One column of the distance table per stored letter, each held as bits: whether going down
// a row (vp, vn) or across from the previous column (hp, hn) adds or takes away one. Row 0 is
// the empty typed word, so it grows by one per column (the carried-in 1 of hp).
TypedWord::Distances TypedWord::distancesTo(std::string_view stored, int limit) const {
    const int m = length();
    const int over = limit + 1;
    if (m == 0) {
        return {std::min(static_cast<int>(stored.size()), over), 0};
    }
    // Beyond m + limit letters every beginning is too far, and so is the whole word.
    const std::size_t readable = static_cast<std::size_t>(m + limit);
    const bool wholeReachable = stored.size() <= readable;
    const std::string_view read = stored.substr(0, std::min(stored.size(), readable));

    const std::uint64_t last = std::uint64_t{1} << (m - 1);
    std::uint64_t vp = ~std::uint64_t{0};
    std::uint64_t vn = 0;
    std::uint64_t d0 = 0;
    std::uint64_t previousEq = 0;
    int distance = m;
    int closest = m;
    for (const char c : read) {
        const std::uint64_t eq = where_[static_cast<unsigned char>(c)];
        const std::uint64_t swapped = ((~d0 & eq) << 1) & previousEq;
        d0 = (((eq & vp) + vp) ^ vp) | eq | vn | swapped;
        std::uint64_t hp = vn | ~(d0 | vp);
        std::uint64_t hn = d0 & vp;
        distance += (hp & last) ? 1 : 0;
        distance -= (hn & last) ? 1 : 0;
        closest = std::min(closest, distance);
        hp = (hp << 1) | 1;
        hn <<= 1;
        vp = hn | ~(d0 | hp);
        vn = hp & d0;
        previousEq = eq;
    }
    return {wholeReachable ? std::min(distance, over) : over, std::min(closest, over)};
}

} // namespace dovra
