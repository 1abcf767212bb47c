// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

namespace dovra {

namespace {

constexpr std::size_t firstArenaBytes = std::size_t{64} << 10;
// Offsets are 32 bits, and one value means "no texts".
constexpr std::size_t arenaLimit = 0xFFFFFFFEu;

// Room for the first texts of a block, as asked for, within what an arena can be.
std::size_t arenaStartBytes(std::size_t asked) {
    // Clamps the asked size into [firstArenaBytes, arenaLimit]: 0 gives 64 KiB, 1 MiB stays 1 MiB,
    // and anything past the limit gives the limit.
    return std::clamp(asked, firstArenaBytes, arenaLimit);
}

// Counts the 7-bit groups that putLength writes: 127 takes 1 byte, 128 takes 2, and 300 takes 2
// (300 >> 7 is 2, which is below 0x80).
std::size_t lengthBytes(std::size_t length) {
    std::size_t count = 1;
    while (length >= 0x80) {
        length >>= 7;
        ++count;
    }
    return count;
}

// Writes the low 7 bits first and sets the high bit on every byte but the last. For 300 that is
// 0xAC (44 | 0x80), then 0x02.
char* putLength(char* at, std::size_t length) {
    while (length >= 0x80) {
        *at++ = static_cast<char>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    *at++ = static_cast<char>(length);
    return at;
}

// The reverse of putLength: it ORs in 7 bits per byte and stops at the first byte below 0x80. It
// assumes the bytes were written by putLength.
const char* getLength(const char* at, std::size_t& length) {
    length = 0;
    for (unsigned shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        length |= static_cast<std::size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) {
            return at;
        }
    }
}

// Each text takes its length prefix plus its bytes. An empty text still takes one zero byte, so a
// group of all-empty texts comes to textFieldCount bytes.
std::size_t groupSize(const RecordTexts& texts) {
    std::size_t size = 0;
    for (const std::string_view text : texts) {
        size += lengthBytes(text.size()) + text.size();
    }
    return size;
}

} // namespace

// The texts mapping is left default here, so the first store goes through reserve, which starts
// the arena from firstArenaBytes_.
RecordBlockPointer RecordBlock::create(std::size_t firstTextBytes) {
    Reserved records; // the records' page only: the texts are mapped when the first comes
    records.records = Mapping(bytes);
    return create(std::move(records), firstTextBytes);
}

RecordBlock::Reserved RecordBlock::reserveMemory(std::size_t firstTextBytes) {
    Reserved reserved;
    reserved.records = Mapping(bytes);
    reserved.texts = Mapping(arenaStartBytes(firstTextBytes));
    return reserved;
}

RecordBlockPointer RecordBlock::create(Reserved&& reserved, std::size_t firstTextBytes) {
    static_assert(bytes == hugePageBytes, "a block is found by aligning down to a huge page");
    // Builds the header in place at the start of the records mapping. The records follow it at
    // headerBytes.
    auto* block = new (reserved.records.data()) RecordBlock();
    block->firstArenaBytes_ = arenaStartBytes(firstTextBytes);
    block->arena_ = std::move(reserved.texts);
    // The pointer owns the records mapping and, through the destructor it calls, the block's
    // arena_.
    return RecordBlockPointer(std::move(reserved.records));
}

RecordBlock& RecordBlock::of(const CapRecord& record) {
    static_assert(std::is_standard_layout_v<RecordBlock> && offsetof(RecordBlock, arena_) == 0,
                  "CapRecord::arena() reads it there");
    const auto address = reinterpret_cast<std::uintptr_t>(&record);
    // Rounds the address down to a multiple of bytes. If bytes is 0x200000, a record at 0x40201230
    // gives its block at 0x40200000. This needs every block mapping to be aligned to bytes.
    return *reinterpret_cast<RecordBlock*>(address - address % bytes);
}

CapRecord* RecordBlock::handOut() {
    if (handedOut_ == capacity) {
        return nullptr;
    }
    // Slots are handed out in order and this code never reuses them. handedOut_ only grows, and
    // compact walks slots [0, handedOut_).
    return new (&records()[handedOut_++]) CapRecord();
}

RecordTexts RecordBlock::texts(std::uint32_t at) const {
    RecordTexts texts;
    if (at == CapRecord::noTexts) {
        return texts;
    }
    // Every length prefix of a group comes before any text bytes, so the lengths are read first
    // and then the texts are sliced in order. The views stay valid until the arena is regrown or
    // compacted.
    std::size_t lengths[textFieldCount];
    const char* read = arena_.data() + at;
    for (std::size_t& length : lengths) {
        read = getLength(read, length);
    }
    const std::size_t* length = lengths;
    for (std::string_view& text : texts) {
        text = std::string_view(read, *length);
        read += *length++;
    }
    return texts;
}

std::size_t RecordBlock::groupBytes(std::uint32_t at) const {
    return at == CapRecord::noTexts ? 0 : groupSize(texts(at));
}

// True when some non-empty text points inside this arena, as the views from texts() do when they
// are passed back in.
bool RecordBlock::holds(const RecordTexts& texts) const {
    return std::any_of(texts.begin(), texts.end(), [&](std::string_view text) {
        return !text.empty() && text.data() >= arena_.data() &&
               text.data() < arena_.data() + arena_.size();
    });
}

void RecordBlock::reserve(std::size_t more) {
    const std::size_t needed = arena_.used() + more;
    if (needed <= arena_.size()) {
        return;
    }
    // Doubles from the larger of the current size and the first size. For example, 64 KiB with 60
    // KiB used and 10 more asked needs 70 KiB and grows to 128 KiB.
    std::size_t capacity = std::max(arena_.size(), firstArenaBytes_);
    while (capacity < needed) {
        capacity *= 2;
    }
    arena_.grow(capacity);
}

// Always appends a new group and never overwrites an old one. Replaced groups only become garbage
// through release.
std::uint32_t RecordBlock::store(const RecordTexts& texts) {
    const std::size_t size = groupSize(texts);
    if (size == textFieldCount) {
        return CapRecord::noTexts; // five zero lengths
    }
    // Either growing in reserve or compacting would replace the arena's memory and leave views
    // into it dangling.
    const bool mayMove = arena_.used() + size > arena_.size() || arena_.used() + size > arenaLimit;
    if (mayMove && holds(texts)) {
        // Growing may move the arena under the texts to be stored: copy them out first.
        std::string copy;
        for (const std::string_view text : texts) {
            copy += text;
        }
        RecordTexts copied;
        std::size_t from = 0;
        for (const TextField field : textFields) {
            copied[field] = std::string_view(copy).substr(from, texts[field].size());
            from += texts[field].size();
        }
        // The copied views point into copy and not into the arena, so holds is false on this call
        // and the recursion goes only one level. copy outlives that call.
        return store(copied);
    }
    // Offsets must fit 32 bits. Dropping garbage is tried before giving up.
    if (arena_.used() + size > arenaLimit) {
        compact();
        if (arena_.used() + size > arenaLimit) {
            throw std::bad_alloc();
        }
    }
    reserve(size);
    // Fits 32 bits, since used + size is at most arenaLimit here.
    const auto at = static_cast<std::uint32_t>(arena_.used());
    char* write = arena_.data() + arena_.used();
    for (const std::string_view text : texts) {
        write = putLength(write, text.size());
    }
    for (const std::string_view text : texts) {
        if (!text.empty()) { // an empty view may have no address at all
            std::memcpy(write, text.data(), text.size());
            write += text.size();
        }
    }
    arena_.setUsed(arena_.used() + size);
    return at;
}

void RecordBlock::releaseUnusedRoom() {
    arena_.releaseTail();
}

void RecordBlock::release(std::uint32_t at) {
    // Only counts the group's bytes as garbage; they stay in the arena until compact. noTexts
    // counts as 0.
    garbage_ += groupBytes(at);
}

void RecordBlock::compact() {
    if (garbage_ == 0) {
        return;
    }
    // Live bytes are the groups still referenced by some record. The fresh capacity doubles from
    // 64 KiB: 100 KiB live gives 128 KiB.
    const std::size_t live = arena_.used() - garbage_;
    Mapping fresh;
    std::size_t capacity = firstArenaBytes;
    while (capacity < live) {
        capacity *= 2;
    }
    if (live > 0) {
        try {
            fresh = Mapping(capacity);
        } catch (const std::bad_alloc&) {
            return;
        }
    }
    std::size_t size = 0;
    // Copies groups in slot order and rewrites each record's offset. The new offsets follow slot
    // order, not the old layout.
    for (std::uint32_t slot = 0; slot < handedOut_; ++slot) {
        CapRecord& record = records()[slot];
        if (record.textsAt_ == CapRecord::noTexts) {
            continue;
        }
        const std::size_t bytes = groupBytes(record.textsAt_);
        std::memcpy(fresh.data() + size, arena_.data() + record.textsAt_, bytes);
        record.textsAt_ = static_cast<std::uint32_t>(size);
        size += bytes;
    }
    fresh.setUsed(size);
    // Drops the old arena, so any views taken from texts() before this point no longer point at
    // the texts.
    arena_ = std::move(fresh);
    garbage_ = 0;
}

// The record's side: every text goes through its block.

std::string_view CapRecord::longText(TextField field) const {
    return RecordBlock::of(*this).texts(textsAt_)[field];
}

void CapRecord::prefetchTexts() const {
    if (textsAt_ != noTexts) {
        // Touches the group's first length byte through arena(), which reads arena_ at the block's
        // start as the assertion in of requires.
        __builtin_prefetch(arena() + textsAt_);
    }
}

RecordTexts CapRecord::texts() const {
    return RecordBlock::of(*this).texts(textsAt_);
}

void CapRecord::setTexts(const RecordTexts& texts) {
    RecordBlock& block = RecordBlock::of(*this);
    // Stores before releasing. If store throws, the record and garbage_ stay unchanged, and a
    // compact inside store still sees the old group as live, matching its textsAt_.
    const std::uint32_t at = block.store(texts);
    block.release(textsAt_);
    textsAt_ = at;
}

void CapRecord::setText(TextField field, std::string_view text) {
    RecordTexts all = texts();
    // An unchanged text makes no new group and leaves no garbage.
    if (all[field] == text) {
        return;
    }
    all[field] = text;
    // all may still view the arena; store copies them out first when the arena may move.
    setTexts(all);
}

CapFields CapRecord::fields() const {
    CapFields fields{.setNumber = setNumber_, .capNumber = capNumber_, .totalNumber = totalNumber_};
    fields.setTexts(texts());
    return fields;
}

void CapRecord::assign(const CapFields& fields) {
    setNumber_ = fields.setNumber;
    capNumber_ = fields.capNumber;
    totalNumber_ = fields.totalNumber;
    setTexts(fields.texts());
}

bool CapRecord::operator==(const CapFields& fields) const {
    return this->fields() == fields;
}

} // namespace dovra
