// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dovra {

// Distinct texts numbered 0, 1, 2, ... in the order they first came. A collection repeats its
// names and countries many times over: a number of four bytes then stands for each, and the
// texts lie one behind the other in one buffer instead of one allocation each.
class TextIds {
public:
    static constexpr std::uint32_t none = 0xFFFFFFFF;

    // The text's number, a new one when the text is new.
    std::uint32_t add(std::string_view text);
    // The text's number, or none.
    std::uint32_t find(std::string_view text) const;
    std::string_view text(std::uint32_t id) const {
        return std::string_view(bytes_).substr(starts_[id], starts_[id + 1] - starts_[id]);
    }
    std::uint32_t size() const { return static_cast<std::uint32_t>(hashes_.size()); }
    std::size_t memoryBytes() const;
    void clear();

private:
    static std::uint32_t hash(std::string_view text);
    std::size_t slotOf(std::string_view text, std::uint32_t hash) const;
    void grow();

    std::string bytes_;
    std::vector<std::size_t> starts_{0};
    std::vector<std::uint32_t> hashes_; // by number, so that growing hashes nothing again
    std::vector<std::uint32_t> slots_;  // open addressing: a number or none
};

} // namespace dovra
