// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/SignatureIndex.h"

#include <algorithm>
#include <cstring>
#include <queue>

namespace dovra::scan {
namespace {

std::size_t hashOf(std::uint32_t key) {
    // Keys are record numbers, often consecutive: mixed so that they do not probe in runs.
    std::uint64_t h = key * 0x9e3779b97f4a7c15ull;
    return std::size_t(h >> 32);
}

bool fuller(std::size_t entries, std::size_t slots) {
    return 4 * entries > 3 * slots;
}

} // namespace

std::size_t SignatureIndex::slotOf(Key key) const {
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        if (table_[slot] == empty || keys_[table_[slot]] == key) {
            return slot;
        }
    }
}

void SignatureIndex::grow() {
    // At most three quarters full: four bytes a slot, at most 11 a signature, and the probes of
    // the rare adds and removals still end within a few slots.
    std::vector<std::uint32_t> table(std::max<std::size_t>(16, table_.size() * 2), empty);
    table_.swap(table);
    for (std::size_t position = 0; position < keys_.size(); ++position) {
        table_[slotOf(keys_[position])] = std::uint32_t(position);
    }
}

void SignatureIndex::reserve(std::size_t count) {
    keys_.reserve(count);
    signatures_.reserve(count * signatureBytes);
    while (fuller(count, table_.size())) {
        grow();
    }
}

void SignatureIndex::insert(Key key, const CapSignature& signature) {
    if (fuller(keys_.size() + 1, table_.size())) {
        grow();
    }
    const std::size_t slot = slotOf(key);
    if (table_[slot] != empty) {
        std::memcpy(&signatures_[table_[slot] * signatureBytes], signature.data(), signatureBytes);
        return;
    }
    // Grown by a thirty-second at a time rather than doubled: a collection grown one by one
    // should not carry half its size again in spare capacity.
    if (keys_.size() == keys_.capacity()) {
        const std::size_t more = keys_.size() + keys_.size() / 32 + 64;
        keys_.reserve(more);
        signatures_.reserve(more * signatureBytes);
    }
    table_[slot] = std::uint32_t(keys_.size());
    keys_.push_back(key);
    signatures_.insert(signatures_.end(), signature.begin(), signature.end());
}

bool SignatureIndex::remove(Key key) {
    if (table_.empty()) {
        return false;
    }
    std::size_t slot = slotOf(key);
    if (table_[slot] == empty) {
        return false;
    }
    // The last signature moves into the gap, so that they stay packed.
    const std::uint32_t position = table_[slot];
    const std::uint32_t last = std::uint32_t(keys_.size() - 1);
    if (position != last) {
        table_[slotOf(keys_[last])] = position;
        keys_[position] = keys_[last];
        std::memcpy(&signatures_[position * signatureBytes], &signatures_[last * signatureBytes],
                    signatureBytes);
    }
    keys_.pop_back();
    signatures_.resize(signatures_.size() - signatureBytes);
    // Linear probing without tombstones: the entries after the gap that could have sat in it
    // move back, so that every probe still reaches its key.
    const std::size_t mask = table_.size() - 1;
    table_[slot] = empty;
    for (std::size_t next = (slot + 1) & mask; table_[next] != empty; next = (next + 1) & mask) {
        const std::size_t home = hashOf(keys_[table_[next]]) & mask;
        // Whether home lies cyclically in (slot, next]: then the entry stays where it is.
        const bool stays =
            slot <= next ? (slot < home && home <= next) : (slot < home || home <= next);
        if (!stays) {
            table_[slot] = table_[next];
            table_[next] = empty;
            slot = next;
        }
    }
    return true;
}

bool SignatureIndex::contains(Key key) const {
    return !table_.empty() && table_[slotOf(key)] != empty;
}

std::size_t SignatureIndex::memoryBytes() const {
    return keys_.capacity() * sizeof(Key) + signatures_.capacity() +
           table_.capacity() * sizeof(std::uint32_t);
}

std::vector<SignatureIndex::Match> SignatureIndex::search(const CapSignature& query,
                                                          std::size_t count) const {
    const auto nearer = [](const Match& a, const Match& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.key < b.key;
    };
    // The worst of the best so far on top, to be pushed out by a nearer one.
    std::priority_queue<Match, std::vector<Match>, decltype(nearer)> best(nearer);
    if (count == 0) {
        return {};
    }
    CapSignature stored;
    for (std::size_t position = 0; position < keys_.size(); ++position) {
        std::memcpy(stored.data(), &signatures_[position * signatureBytes], signatureBytes);
        const Match match{keys_[position], signatureDistance(query, stored), 0};
        if (best.size() < count) {
            best.push(match);
        } else if (nearer(match, best.top())) {
            best.pop();
            best.push(match);
        }
    }
    std::vector<Match> matches(best.size());
    for (auto at = matches.rbegin(); at != matches.rend(); ++at) {
        *at = best.top();
        at->similarity = similarityOf(at->distance);
        best.pop();
    }
    return matches;
}

} // namespace dovra::scan
