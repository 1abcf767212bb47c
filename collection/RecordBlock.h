// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapRecord.h"
#include "Mapping.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace dovra {

class RecordBlockPointer;

// Where a collection keeps its records: one aligned 2 MiB piece of memory holding this header
// and the records, so that a record finds its block from its own address and needs no pointer
// of its own. The texts of the block's records live in one byte arena beside it: per record the
// five lengths (one byte each below 128) and then the five texts' bytes, found by a 32-bit
// offset. A record whose texts are all empty has no bytes there at all. Both pieces of memory
// are asked for huge pages, since on these machines touching fresh memory costs more than
// filling it.
class RecordBlock {
public:
    static constexpr std::size_t bytes = CapRecord::blockBytes;
    static constexpr std::size_t headerBytes = 64;
    static constexpr std::size_t capacity = (bytes - headerBytes) / sizeof(CapRecord);

    // The memory of a block still to be made, mapped but not yet touched: its records' huge
    // page and the start of its texts, so that both can be faulted in before the first record
    // comes.
    struct Reserved {
        Mapping records;
        Mapping texts;
        explicit operator bool() const { return static_cast<bool>(records); }
    };
    // Throws std::bad_alloc.
    static Reserved reserveMemory(std::size_t firstTextBytes);
    // Throws std::bad_alloc when the memory cannot be had. The texts' arena starts with room for
    // `firstTextBytes` (at least 64 KiB) once the first text comes.
    static RecordBlockPointer create(std::size_t firstTextBytes = 0);
    // A block made in reserved memory, which it takes over.
    static RecordBlockPointer create(Reserved&& reserved, std::size_t firstTextBytes);
    static RecordBlock& of(const CapRecord& record);

    // A new empty record, or null when the block is full.
    CapRecord* handOut();
    CapRecord& record(std::size_t slot) { return records()[slot]; }
    std::size_t handedOut() const { return handedOut_; }

    RecordTexts texts(std::uint32_t at) const;
    // Stores the texts as a new group; returns where, or CapRecord::noTexts when all are empty.
    std::uint32_t store(const RecordTexts& texts);
    // The group is no longer used by anyone.
    void release(std::uint32_t at);
    // The texts' memory as it stands.
    MemoryRoom arenaRoom() const { return arena_.room(); }
    // Gives back the whole huge pages of the texts' memory past the bytes in use, in case they
    // were faulted in ahead for texts that never came.
    void releaseUnusedRoom();
    // Copies the groups still in use into an arena of their size, so that garbage left by
    // edits and deletions is freed. When that memory cannot be had, the garbage simply stays.
    void compact();

    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;

private:
    friend class CapRecord;
    friend class RecordBlockPointer;
    RecordBlock() = default;
    ~RecordBlock() = default;
    CapRecord* records() {
        return reinterpret_cast<CapRecord*>(reinterpret_cast<char*>(this) + headerBytes);
    }
    std::size_t groupBytes(std::uint32_t at) const;
    void reserve(std::size_t more);
    bool holds(const RecordTexts& texts) const;

    Mapping arena_; // first, where CapRecord::arena() looks for its start; garbage counts as used
    std::size_t garbage_ = 0;
    std::size_t firstArenaBytes_ = 0;
    std::uint32_t handedOut_ = 0;
};

static_assert(sizeof(RecordBlock) <= RecordBlock::headerBytes);
static_assert(sizeof(CapRecord) == 16);

// Owns a block and the huge page it lies in.
class RecordBlockPointer {
public:
    RecordBlockPointer() = default;
    RecordBlockPointer(RecordBlockPointer&&) noexcept = default;
    RecordBlockPointer& operator=(RecordBlockPointer&& other) noexcept {
        if (this != &other) {
            destroy();
            page_ = std::move(other.page_);
        }
        return *this;
    }
    ~RecordBlockPointer() { destroy(); }

    RecordBlock* get() const { return std::launder(reinterpret_cast<RecordBlock*>(page_.data())); }
    RecordBlock* operator->() const { return get(); }
    RecordBlock& operator*() const { return *get(); }

private:
    friend class RecordBlock;
    explicit RecordBlockPointer(Mapping page) : page_(std::move(page)) {}
    void destroy() {
        if (page_) {
            get()->~RecordBlock();
            page_ = Mapping();
        }
    }

    Mapping page_;
};

} // namespace dovra
