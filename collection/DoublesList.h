// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LargeArrays.h"
#include "PositionGroups.h"

#include <cstdint>
#include <span>
#include <vector>

namespace dovra {

// The groups of doubles at one moment: every group of at least two records, the largest first,
// groups of equal size in the collection order of their first records. Each group's members
// are its records' positions in collection order. Made in one pass over the positions.
class DoublesList {
public:
    struct Group {
        PositionGroups::Id id = 0; // the same while the group lives, across changes
        std::int32_t size = 0;
        std::size_t membersAt = 0;
    };

    DoublesList() = default;
    explicit DoublesList(const PositionGroups& groups);

    std::size_t size() const { return groups_.size(); }
    bool empty() const { return groups_.empty(); }
    const Group& operator[](std::size_t i) const { return groups_[i]; }
    std::span<const std::int32_t> members(std::size_t i) const {
        return {members_.data() + groups_[i].membersAt, static_cast<std::size_t>(groups_[i].size)};
    }
    std::int32_t first(std::size_t i) const { return members_[groups_[i].membersAt]; }

private:
    std::vector<Group> groups_;
    LargeVector<std::int32_t> members_;
};

} // namespace dovra
