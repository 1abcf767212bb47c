// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/CapSignature.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dovra::scan {

// The signatures of a collection's pictures, each under its record's key, searched whole for
// the ones nearest a photo's. Signatures lie packed side by side: a search runs through them
// all in one pass, and a picture costs little more than its signature's bytes.
class SignatureIndex {
public:
    using Key = std::uint32_t;

    struct Match {
        Key key = 0;
        int distance = 0;   // signatureDistance
        int similarity = 0; // similarityOf the distance, 0 to 100
    };

    // Adds the signature, or replaces the one the key had.
    void insert(Key key, const CapSignature& signature);
    // False when the key had no signature.
    bool remove(Key key);
    bool contains(Key key) const;
    std::size_t size() const { return keys_.size(); }
    // Room for that many signatures in all, so that loading a collection of known size leaves
    // no spare capacity behind.
    void reserve(std::size_t count);
    // The bytes the index holds, spare capacity included.
    std::size_t memoryBytes() const;

    // The `count` nearest signatures, nearest first; of equally near ones the smaller key first.
    std::vector<Match> search(const CapSignature& query, std::size_t count) const;

private:
    static constexpr std::uint32_t empty = 0xffffffffu;

    std::size_t slotOf(Key key) const; // in table_: the key's place, or the empty one it would take
    void grow();

    std::vector<Key> keys_;                // by position
    std::vector<std::uint8_t> signatures_; // by position, signatureBytes each
    std::vector<std::uint32_t> table_;     // open addressing from key to position
};

} // namespace dovra::scan
