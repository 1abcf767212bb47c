// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionLoader.h"

#include <algorithm>
#include <new>
#include <utility>

namespace dovra {

CollectionLoader::CollectionLoader(std::uint64_t fileSize) : size_(fileSize) {
    try {
        // A guess from the lines of a typical collection; a file of shorter lines grows the room
        // as it goes, and room that longer lines leave unused is never touched.
        constexpr std::uint64_t typicalLineBytes = 64;
        order_.reserve(static_cast<std::size_t>(fileSize / typicalLineBytes));
    } catch (const std::bad_alloc&) {
        // Only a guess: the records may still fit one by one.
    }
    if (fileSize >= hugePageBytes) {
        // Texts enough to fill a huge page at least, and room (only mapped, not touched) for
        // the 12 MB or so of a full block of typical records, so that the texts do not move
        // while a second core faults their pages in.
        constexpr std::uint64_t typicalBlockTextBytes = std::uint64_t{16} << 20;
        store_.expectTextBytesPerBlock(
            static_cast<std::size_t>(std::min(wholeHugePages(fileSize), typicalBlockTextBytes)));
    }
    constexpr std::uint64_t prefaultFrom = std::uint64_t{8} << 20; // four huge pages of texts
    if (fileSize >= prefaultFrom) {
        prefaulter_.emplace();
    }
}

// Each time the block's texts have grown by another MiB, the rest of the huge pages they will
// fill is asked for: as many bytes per record as so far, for the records the block still has
// room for, and never more than the rest of the file; and so is the collection order for the
// records the rest of the file holds at the bytes per line so far. Once the block is three
// quarters full and the file holds more records than it has room for, the next block's memory
// is reserved and asked for too.
void CollectionLoader::prefaultAhead(const RecordBlock& block, const MemoryRoom& room,
                                     std::uint64_t consumed) {
    constexpr std::size_t askEvery = std::size_t{1} << 20;
    if (room.start != askedFor_) {
        // A new arena: asked for at once at the bytes per record of the block before, so that
        // its second huge page is ready when the writer leaves the first; the first arena once
        // its first MiB shows how many bytes a record takes.
        askedFor_ = room.start;
        askAgainAt_ = room.used + askEvery;
        if (textBytesPerRecord_ == 0) {
            askAgainAt_ = askEvery;
            return;
        }
    } else {
        askAgainAt_ = room.used + askEvery;
        textBytesPerRecord_ = room.used / std::max<std::size_t>(block.handedOut(), 1);
    }
    const std::uint64_t fileLeft = size_ > consumed ? size_ - consumed : 0;
    const std::uint64_t expectedTexts = textBytesPerRecord_ * RecordBlock::capacity;
    const PagePrefaulter::Range texts{
        room.start + room.used,
        room.start + std::min<std::uint64_t>({room.mapped, room.used + fileLeft, expectedTexts})};

    const auto count = static_cast<std::uint64_t>(order_.size());
    const std::uint64_t recordsLeft = fileLeft / std::max<std::uint64_t>(consumed / count, 1);
    char* const order = reinterpret_cast<char*>(order_.data());
    const PagePrefaulter::Range orderAhead{
        order + order_.size() * sizeof(std::uint32_t),
        order + std::min<std::uint64_t>(order_.capacity() * sizeof(std::uint32_t),
                                        (count + recordsLeft) * sizeof(std::uint32_t))};

    const RecordBlock::Reserved* next = nullptr;
    if (block.handedOut() >= RecordBlock::capacity / 4 * 3 &&
        recordsLeft > RecordBlock::capacity - block.handedOut()) {
        next = store_.reserveNextBlock();
    }
    if (next) {
        prefaulter_->ask({texts,
                          orderAhead,
                          {next->records.data(), next->records.data() + RecordBlock::bytes},
                          {next->texts.data(),
                           next->texts.data() + std::min(next->texts.size(), hugePageBytes)}});
    } else {
        prefaulter_->ask({texts, orderAhead});
    }
}

CapCollection CollectionLoader::finish() {
    if (prefaulter_) {
        prefaulter_.reset(); // done faulting in before the room past the texts goes back
        store_.releaseUnusedTextRoom();
    }
    return CapCollection(std::move(order_), std::move(store_));
}

} // namespace dovra
