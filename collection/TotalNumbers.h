// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dovra {

class CapCollection;

// The totalNumbers of a collection's records in collection order, kept to be put back when a
// delete, which renumbers every record, is taken back. Kept as runs of numbers that each go up
// by one: after a renumbering, or in a file written by the program, they are one run however
// many records there are.
class TotalNumbers {
public:
    // Throws std::bad_alloc.
    static TotalNumbers of(const CapCollection& collection);
    // Gives the records their numbers back, as many as there are of both, in collection order.
    void restore(CapCollection& collection) const;
    std::int32_t count() const { return count_; }
    // The memory held, for the history's budget.
    std::size_t bytes() const { return runs_.capacity() * sizeof(Run); }

private:
    void put(CapCollection& collection) const;

    struct Run {
        std::int32_t first;
        std::int32_t length;
    };
    std::vector<Run> runs_;
    std::int32_t count_ = 0;
};

} // namespace dovra
