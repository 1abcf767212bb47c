#pragma once

#include "CapRecord.h"
#include "LargeArrays.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>

namespace dovra {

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

    // Throws std::bad_alloc when the memory cannot be had. The texts' arena starts with room for
    // `firstTextBytes` (at least 64 KiB) once the first text comes.
    static RecordBlock* create(std::size_t firstTextBytes = 0);

    // The memory of a block still to be made, mapped but not yet touched: its records' huge
    // page and the start of its texts, so that both can be faulted in before the first record
    // comes. Gives back what it still holds.
    class Reserved {
    public:
        Reserved() = default;
        Reserved(Reserved&& other) noexcept { *this = std::move(other); }
        Reserved& operator=(Reserved&& other) noexcept;
        ~Reserved() { free(); }
        explicit operator bool() const { return records_ != nullptr; }
        char* records() const { return records_; }
        char* texts() const { return texts_; }
        std::size_t textBytes() const { return textBytes_; }

    private:
        friend class RecordBlock;
        void free();
        char* records_ = nullptr;
        char* texts_ = nullptr;
        std::size_t textBytes_ = 0;
    };
    // Throws std::bad_alloc.
    static Reserved reserveMemory(std::size_t firstTextBytes);
    // A block made in reserved memory, which it takes over.
    static RecordBlock* create(Reserved&& reserved, std::size_t firstTextBytes);
    static void destroy(RecordBlock* block);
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
    MemoryRoom arenaRoom() const { return {arena_, arenaSize_, arenaCapacity_}; }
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
    RecordBlock() = default;
    ~RecordBlock();
    CapRecord* records() {
        return reinterpret_cast<CapRecord*>(reinterpret_cast<char*>(this) + headerBytes);
    }
    std::size_t groupBytes(std::uint32_t at) const;
    void reserve(std::size_t more);
    bool holds(const RecordTexts& texts) const;

    char* arena_ = nullptr;         // first, where CapRecord::arena() looks for it
    std::size_t arenaSize_ = 0;     // bytes in use, garbage included
    std::size_t arenaCapacity_ = 0; // bytes mapped
    std::size_t garbage_ = 0;
    std::size_t firstArenaBytes_ = 0;
    std::uint32_t handedOut_ = 0;
};

static_assert(sizeof(RecordBlock) <= RecordBlock::headerBytes);
static_assert(sizeof(CapRecord) == 16);

struct RecordBlockDeleter {
    void operator()(RecordBlock* block) const { RecordBlock::destroy(block); }
};
using RecordBlockPointer = std::unique_ptr<RecordBlock, RecordBlockDeleter>;

} // namespace dovra
