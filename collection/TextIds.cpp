// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextIds.h"

#include <cstring>

namespace dovra {

// Mixes the text in eight bytes at a time, then the last zero to seven bytes padded with zeros.
// The length is mixed in first, so "a" and "a" followed by a NUL differ even though their padded
// tails are equal. The high 32 bits of the final product are returned.
std::uint32_t TextIds::hash(std::string_view text) {
    constexpr std::uint64_t multiplier = 0x9E3779B97F4A7C15u;
    std::uint64_t h = text.size() * multiplier;
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + at, 8);
        h = (h ^ word) * multiplier;
        h ^= h >> 32;
    }
    std::uint64_t tail = 0;
    if (at < text.size()) {
        std::memcpy(&tail, text.data() + at, text.size() - at);
    }
    h = (h ^ tail) * multiplier;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9u;
    return static_cast<std::uint32_t>(h >> 32);
}

// The slot that holds the text, or the empty one where it would go.
std::size_t TextIds::slotOf(std::string_view text, std::uint32_t h) const {
    // slots_ has a power-of-two size (64, doubled on each grow), so the mask stands in for a
    // modulo. The probe always ends, because add keeps at most half the slots filled.
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = h & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t id = slots_[slot];
        // The stored hash is compared first, so most occupied slots are passed over without
        // comparing the texts.
        if (id == none || (hashes_[id] == h && this->text(id) == text)) {
            return slot;
        }
    }
}

std::uint32_t TextIds::add(std::string_view text) {
    // Grows before the table would be more than half full. The first add grows from no slots to
    // 64. With 64 slots, adding the 33rd text gives (32 + 1) * 2 = 66 > 64, so the table grows to
    // 128.
    if ((hashes_.size() + 1) * 2 > slots_.size()) {
        grow();
    }
    const std::uint32_t h = hash(text);
    const std::size_t slot = slotOf(text, h);
    // A text already present keeps its number and adds no bytes. The table may still have grown
    // just before.
    if (slots_[slot] != none) {
        return slots_[slot];
    }
    const auto id = static_cast<std::uint32_t>(hashes_.size());
    // starts_ begins as {0}, so text id spans starts_[id] to starts_[id + 1] once its end is
    // pushed.
    bytes_.append(text);
    starts_.push_back(bytes_.size());
    hashes_.push_back(h);
    slots_[slot] = id;
    return id;
}

std::uint32_t TextIds::find(std::string_view text) const {
    // With no slots, the mask in slotOf would wrap around to the largest size_t.
    if (slots_.empty()) {
        return none;
    }
    return slots_[slotOf(text, hash(text))];
}

void TextIds::grow() {
    // Numbers are reinserted from their stored hashes, without rehashing any text. No texts are
    // compared, as the numbers are all distinct.
    slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, none);
    const std::size_t mask = slots_.size() - 1;
    for (std::uint32_t id = 0; id < hashes_.size(); ++id) {
        std::size_t slot = hashes_[id] & mask;
        while (slots_[slot] != none) {
            slot = (slot + 1) & mask;
        }
        slots_[slot] = id;
    }
}

// Capacities rather than sizes: the memory held, not the memory used.
std::size_t TextIds::memoryBytes() const {
    return bytes_.capacity() + starts_.capacity() * sizeof(std::size_t) +
           (hashes_.capacity() + slots_.capacity()) * sizeof(std::uint32_t);
}

// Assigning a fresh object gives up the buffers and resets starts_ to {0}.
void TextIds::clear() {
    *this = TextIds();
}

} // namespace dovra
