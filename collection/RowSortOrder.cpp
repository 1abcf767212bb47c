// SPDX-License-Identifier: GPL-3.0-or-later
#include "RowSortOrder.h"

#include "LargeArrays.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace dovra {
namespace {

constexpr std::size_t textsAhead = 8;

std::vector<std::uint32_t> identity(std::size_t n) {
    std::vector<std::uint32_t> order(n);
    std::iota(order.begin(), order.end(), 0u);
    return order;
}

void checkSize(std::size_t n) {
    if (n > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("selectionSortOrder: too many rows");
    }
}

// Restores the min-heap below the top after the top was replaced.
void siftDown(std::uint32_t* heap, std::size_t size) {
    if (size < 2) {
        return;
    }
    const std::uint32_t moving = heap[0];
    std::size_t at = 0;
    for (std::size_t child = 1; child < size; child = 2 * at + 1) {
        if (child + 1 < size && heap[child + 1] < heap[child]) {
            ++child;
        }
        if (moving <= heap[child]) {
            break;
        }
        heap[at] = heap[child];
        at = child;
    }
    heap[at] = moving;
}

// The rows grouped by key, best group first, each group holding the positions of its rows.
struct Groups {
    LargeVector<std::uint32_t> positions; // group after group, each ascending
    LargeVector<std::uint32_t> starts;    // group g's positions begin at starts[g]
    LargeVector<std::uint32_t> groupAt;   // the group of the row at each position
};

// Replays the selection sort group by group. Among equal keys the scan picks the uppermost row,
// and the row it exchanges away from the pass's position p is always the uppermost of its own
// (worse) group: p is the uppermost position still open. So each group needs only a min-heap of
// its rows' positions: a pass takes the current group's smallest position m and, when the row at
// p belongs elsewhere, replaces p by m at the top of that group's heap. Positions sorted
// ascending are already a heap. Memory stays three words per row and each pass touches two small
// heaps, where a tournament over all rows would climb twenty levels of a far larger tree twice.
std::vector<std::uint32_t> replay(Groups groups, const SortProgress& progress) {
    const std::size_t n = groups.positions.size();
    std::vector<std::uint32_t> order = identity(n);
    const std::size_t count = groups.starts.size() - 1;
    LargeVector<std::uint32_t> sizes(count);
    for (std::size_t g = 0; g < count; ++g) {
        sizes[g] = groups.starts[g + 1] - groups.starts[g];
    }
    std::size_t p = 0;
    for (std::size_t g = 0; g < count; ++g) {
        std::uint32_t* heap = groups.positions.data() + groups.starts[g];
        for (std::uint32_t& size = sizes[g]; size > 0;) {
            const std::uint32_t m = heap[0];
            heap[0] = heap[--size];
            siftDown(heap, size);
            if (m != p) {
                const std::uint32_t other = groups.groupAt[p];
                std::uint32_t* otherHeap = groups.positions.data() + groups.starts[other];
                otherHeap[0] = m; // it held p
                siftDown(otherHeap, sizes[other]);
                groups.groupAt[m] = other;
                std::swap(order[p], order[m]);
            }
            if (progress) {
                progress(p);
            }
            ++p;
        }
    }
    return order;
}

// Sorts (value << 32 | position) entries by value, keeping positions ascending among equal
// values: three stable passes over eleven bits each, far quicker than comparing on a million.
void sortByValue(LargeVector<std::uint64_t>& entries) {
    constexpr unsigned digitBits = 11;
    constexpr std::size_t digits = std::size_t{1} << digitBits;
    LargeVector<std::uint64_t> other(entries.size());
    for (unsigned shift = 32; shift < 64; shift += digitBits) {
        std::vector<std::size_t> starts(digits + 1, 0);
        for (const std::uint64_t entry : entries) {
            ++starts[((entry >> shift) & (digits - 1)) + 1];
        }
        if (starts[1 + ((entries.empty() ? 0 : entries[0] >> shift) & (digits - 1))] ==
            entries.size()) {
            continue; // every entry has the same digit here
        }
        std::partial_sum(starts.begin(), starts.end(), starts.begin());
        for (const std::uint64_t entry : entries) {
            other[starts[(entry >> shift) & (digits - 1)]++] = entry;
        }
        entries.swap(other);
    }
}

// Groups from dense ranks 0 .. rankCount-1, rank 0 best.
Groups groupsOfRanks(LargeVector<std::uint32_t> ranks, std::uint32_t rankCount) {
    Groups groups;
    groups.starts.assign(std::size_t{rankCount} + 1, 0);
    for (const std::uint32_t rank : ranks) {
        ++groups.starts[rank + 1];
    }
    std::partial_sum(groups.starts.begin(), groups.starts.end(), groups.starts.begin());
    LargeVector<std::uint32_t> filled(groups.starts.begin(), groups.starts.end() - 1);
    groups.positions.resize(ranks.size());
    for (std::size_t position = 0; position < ranks.size(); ++position) {
        groups.positions[filled[ranks[position]]++] = static_cast<std::uint32_t>(position);
    }
    groups.groupAt = std::move(ranks);
    return groups;
}

// One text seen through a window of eight bytes starting at some depth: the bytes as a big-endian
// number (zero past the end) and how many bytes the text has from the depth on, 9 standing for
// "more than the window". Ordering by both orders the texts as far as the window reaches: a text
// that ends inside it is a beginning of the others with the same window, so it comes first.
struct Window {
    std::uint64_t bytes;
    std::uint32_t rest;
    std::uint32_t row;

    bool operator<(const Window& other) const {
        return bytes != other.bytes ? bytes < other.bytes : rest < other.rest;
    }
};

// Ranks 0, 1, 2, ... in byte order, equal texts sharing one; returns the number of ranks.
// Sorting the windows rather than the texts keeps the comparisons on contiguous numbers; only
// texts that tie over a whole window are sorted again, by their next eight bytes. Two texts are
// equal exactly when no window ever told them apart, so the ranks need no second look at them.
std::uint32_t textRanks(std::span<const std::string_view> keys, LargeVector<std::uint32_t>& ranks) {
    LargeVector<Window> windows(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        windows[i].row = static_cast<std::uint32_t>(i);
    }
    std::vector<bool> groupBegins(keys.size(), false);
    struct Range {
        std::size_t begin, end, depth;
    };
    std::vector<Range> pending = {{0, windows.size(), 0}};
    while (!pending.empty()) {
        const Range range = pending.back();
        pending.pop_back();
        for (std::size_t i = range.begin; i < range.end; ++i) {
            // The texts may lie anywhere in memory: ask for one some rows before it is read.
            if (i + textsAhead < range.end) {
                const std::string_view ahead = keys[windows[i + textsAhead].row];
                if (ahead.size() > range.depth) {
                    __builtin_prefetch(ahead.data() + range.depth);
                }
            }
            const std::string_view text = keys[windows[i].row];
            std::uint64_t bytes = 0;
            for (std::size_t at = range.depth; at < range.depth + 8; ++at) {
                bytes = bytes << 8 | (at < text.size() ? static_cast<unsigned char>(text[at]) : 0u);
            }
            windows[i].bytes = bytes;
            windows[i].rest =
                static_cast<std::uint32_t>(std::min<std::size_t>(text.size() - range.depth, 9));
        }
        std::sort(windows.begin() + range.begin, windows.begin() + range.end);
        for (std::size_t first = range.begin, last; first < range.end; first = last) {
            groupBegins[first] = true;
            last = first + 1;
            while (last < range.end && !(windows[first] < windows[last])) {
                ++last;
            }
            if (windows[first].rest == 9 && last - first > 1) {
                pending.push_back({first, last, range.depth + 8});
            }
        }
    }
    ranks.resize(keys.size());
    std::uint32_t rank = 0;
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (i > 0 && groupBegins[i]) {
            ++rank;
        }
        ranks[windows[i].row] = rank;
    }
    return keys.empty() ? 0 : rank + 1;
}

} // namespace

std::vector<std::uint32_t> selectionSortOrder(std::span<const std::int32_t> keys, int direction,
                                              const SortProgress& progress) {
    checkSize(keys.size());
    if (direction == 0) {
        return identity(keys.size());
    }
    // Flipping the sign bit keeps the signed order in unsigned values; the complement reverses
    // it. Sorted as (value, position), the rows fall into their groups with ascending positions.
    const std::uint32_t flip = direction < 0 ? 0x80000000u : 0x7FFFFFFFu;
    LargeVector<std::uint64_t> sorted(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        sorted[i] = std::uint64_t{static_cast<std::uint32_t>(keys[i]) ^ flip} << 32 | i;
    }
    sortByValue(sorted);
    Groups groups;
    groups.positions.resize(keys.size());
    groups.groupAt.resize(keys.size());
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i == 0 || sorted[i] >> 32 != sorted[i - 1] >> 32) {
            groups.starts.push_back(static_cast<std::uint32_t>(i));
        }
        const auto position = static_cast<std::uint32_t>(sorted[i]);
        groups.positions[i] = position;
        groups.groupAt[position] = static_cast<std::uint32_t>(groups.starts.size() - 1);
    }
    groups.starts.push_back(static_cast<std::uint32_t>(keys.size()));
    return replay(std::move(groups), progress);
}

std::vector<std::uint32_t> selectionSortOrder(std::span<const std::string_view> keys, int direction,
                                              const SortProgress& progress) {
    checkSize(keys.size());
    if (direction == 0) {
        return identity(keys.size());
    }
    LargeVector<std::uint32_t> ranks;
    const std::uint32_t rankCount = textRanks(keys, ranks);
    if (direction > 0) {
        for (std::uint32_t& rank : ranks) {
            rank = rankCount - 1 - rank;
        }
    }
    return replay(groupsOfRanks(std::move(ranks), rankCount), progress);
}

} // namespace dovra
