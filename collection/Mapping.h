// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

namespace dovra {

inline constexpr std::size_t hugePageBytes = std::size_t{2} << 20;

// A count of bytes, or an address, rounded up to a huge page's border.
constexpr std::uint64_t wholeHugePages(std::uint64_t bytes) {
    return (bytes + hugePageBytes - 1) / hugePageBytes * hugePageBytes;
}

// Where a large piece of memory starts, the bytes in use and the bytes mapped: for advice about
// the memory only, as it moves when what it holds outgrows it.
struct MemoryRoom {
    char* start = nullptr;
    std::size_t used = 0;
    std::size_t mapped = 0;
};

// Anonymous memory mapped for one piece alone, with the bytes mapped and the bytes in use. From
// 2 MiB on it is whole huge pages, aligned to one and asked for huge pages (only advice: where
// the kernel gives none, the memory works all the same): on these machines every fault on fresh
// memory costs more than filling the page, and a 2 MiB page takes one fault where small pages
// take 512. Every piece the collection maps goes through here, so what is given back is always
// what was mapped.
class Mapping {
public:
    Mapping() = default;
    // Fresh memory of `bytes` at least, none of them in use. Throws std::bad_alloc.
    explicit Mapping(std::size_t bytes);
    Mapping(Mapping&& other) noexcept;
    Mapping& operator=(Mapping&& other) noexcept;
    ~Mapping();

    // What a mapping of `bytes` maps.
    static std::size_t mappedBytes(std::size_t bytes);
    // Hands the memory over to whoever keeps track of its size himself, and takes it back from
    // him: `bytes` as it was asked for.
    char* release();
    static Mapping adopt(void* memory, std::size_t bytes);

    explicit operator bool() const { return start_ != nullptr; }
    char* data() const { return start_; }
    std::size_t size() const { return mapped_; }
    std::size_t used() const { return used_; }
    void setUsed(std::size_t bytes) { used_ = bytes; }
    // The memory as it stands, for faulting the room past the bytes in use in ahead of them.
    MemoryRoom room() const { return {start_, used_, mapped_}; }

    // Room for `bytes` at least, the bytes in use kept; the memory may move. Throws
    // std::bad_alloc and then changes nothing.
    void grow(std::size_t bytes);
    // Gives back the whole huge pages past the bytes in use, in case they were faulted in ahead
    // for bytes that never came; they stay mapped, and are fresh memory again when touched.
    void releaseTail();

private:
    char* start_ = nullptr; // first: a record block's records find their texts' start here
    std::size_t used_ = 0;
    std::size_t mapped_ = 0;
};

} // namespace dovra
