// SPDX-License-Identifier: GPL-3.0-or-later
#include "DoublesList.h"

#include <algorithm>

namespace dovra {

DoublesList::DoublesList(const PositionGroups& groups) {
    const std::span<const PositionGroups::Id> byPosition = groups.groupsByPosition();
    // A group turns up first at its first record, so one pass finds the groups in the order of
    // their first records and fills each one's members in collection order.
    constexpr std::uint32_t notListed = 0xFFFFFFFF;
    LargeVector<std::uint32_t> next(groups.idLimit(), notListed); // where a member goes
    std::vector<Group> found;
    std::size_t members = 0;
    for (const PositionGroups::Id id : byPosition) {
        if (groups.size(id) >= 2 && next[id] == notListed) {
            found.push_back(Group{id, groups.size(id), members});
            next[id] = static_cast<std::uint32_t>(members);
            members += static_cast<std::size_t>(groups.size(id));
        }
    }
    members_.resize(members);
    for (std::size_t p = 0; p < byPosition.size(); ++p) {
        const std::uint32_t at = next[byPosition[p]];
        if (at != notListed) {
            members_[at] = static_cast<std::int32_t>(p);
            ++next[byPosition[p]];
        }
    }
    // Largest first; stable, so equal sizes keep the order of their first records.
    std::stable_sort(found.begin(), found.end(),
                     [](const Group& a, const Group& b) { return a.size > b.size; });
    groups_ = std::move(found);
}

} // namespace dovra
