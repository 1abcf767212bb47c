#include "CollectionReader.h"

#include "LargeArrays.h"
#include "PagePrefaulter.h"
#include "RecordLineScanner.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace dovra {

namespace {

// One read, again when a signal broke it off; 0 at the end or on an error, which counts as the
// end.
std::size_t readBlock(int descriptor, char* into, std::size_t want) {
    for (;;) {
        const ssize_t got = ::read(descriptor, into, want);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        return got > 0 ? static_cast<std::size_t>(got) : 0;
    }
}

// Makes the records of the lines in order and tells the caller about each.
class RecordMaker {
public:
    RecordMaker(CapCollection& loaded, const CollectionReadCallbacks& callbacks, std::uint64_t size,
                PagePrefaulter* prefaulter)
        : loaded_(loaded), callbacks_(callbacks), size_(size), prefaulter_(prefaulter) {}

    void take(const RecordLine& fields, std::uint64_t consumed) {
        // What follows reads the fields from the line, not back from the record, whose texts
        // are packed.
        storeRecordLine(fields, loaded_.insertAfterCurrent());
        if (prefaulter_) {
            prefaultAhead(consumed);
        }
        if (callbacks_.record) {
            callbacks_.record(fields, consumed);
        }
        const std::string_view country = fields.texts[TextField::Country];
        if (first_ || country != previousCountry_) {
            first_ = false;
            previousCountry_.assign(country);
            if (callbacks_.country) {
                callbacks_.country(country);
            }
        }
    }

private:
    // Each time the block's texts have grown by another MiB, the rest of the huge pages they
    // will fill is asked for: as many bytes per record as so far, for the records the block
    // still has room for, and never more than the rest of the file; and so is the collection
    // order for the records the rest of the file holds at the bytes per line so far. Once the
    // block is three quarters full and the file holds more records than it has room for, the
    // next block's memory is reserved and asked for too.
    void prefaultAhead(std::uint64_t consumed) {
        constexpr std::size_t askEvery = std::size_t{1} << 20;
        const RecordBlock* block = loaded_.fillingBlock();
        if (!block) {
            return;
        }
        const MemoryRoom room = block->arenaRoom();
        if (room.start == askedFor_ && room.used < askAgainAt_) {
            return;
        }
        if (room.start != askedFor_) {
            // A new arena: asked for at once at the bytes per record of the block before, so
            // that its second huge page is ready when the writer leaves the first; the first
            // arena once its first MiB shows how many bytes a record takes.
            askedFor_ = room.start;
            askAgainAt_ = room.used + askEvery;
            if (textBytesPerRecord_ == 0) {
                askAgainAt_ = askEvery;
                return;
            }
        } else {
            askAgainAt_ = room.used + askEvery;
            textBytesPerRecord_ = room.used / std::max<std::size_t>(block->handedOut(), 1);
        }
        const std::uint64_t fileLeft = size_ > consumed ? size_ - consumed : 0;
        const std::uint64_t expectedTexts = textBytesPerRecord_ * RecordBlock::capacity;
        const PagePrefaulter::Range texts{
            room.start + room.used,
            room.start +
                std::min<std::uint64_t>({room.mapped, room.used + fileLeft, expectedTexts})};

        const auto count = static_cast<std::uint64_t>(loaded_.count());
        const std::uint64_t recordsLeft = fileLeft / std::max<std::uint64_t>(consumed / count, 1);
        const MemoryRoom order = loaded_.orderRoom();
        const PagePrefaulter::Range orderAhead{
            order.start + order.used,
            order.start + std::min<std::uint64_t>(order.mapped,
                                                  (count + recordsLeft) * sizeof(std::uint32_t))};

        const RecordBlock::Reserved* next = nullptr;
        if (block->handedOut() >= RecordBlock::capacity / 4 * 3 &&
            recordsLeft > RecordBlock::capacity - block->handedOut()) {
            next = loaded_.reserveNextBlock();
        }
        if (next) {
            prefaulter_->ask(
                {texts,
                 orderAhead,
                 {next->records(), next->records() + RecordBlock::bytes},
                 {next->texts(), next->texts() + std::min(next->textBytes(), hugePageBytes)}});
        } else {
            prefaulter_->ask({texts, orderAhead});
        }
    }

    CapCollection& loaded_;
    const CollectionReadCallbacks& callbacks_;
    std::uint64_t size_;
    PagePrefaulter* prefaulter_;
    const char* askedFor_ = nullptr;
    std::size_t askAgainAt_ = 0;
    std::uint64_t textBytesPerRecord_ = 0; // in the last block asked for

    std::string previousCountry_;
    bool first_ = true;
};

void readLines(int descriptor, std::uint64_t size, std::size_t blockSize, RecordMaker& maker) {
    RecordLineScanner scanner;
    const auto onLine = [&](std::string_view, const RecordLine& fields) {
        maker.take(fields, scanner.consumed());
    };
    std::vector<char> block(blockSize);
    for (std::uint64_t left = size; left > 0;) {
        const std::size_t got =
            readBlock(descriptor, block.data(),
                      static_cast<std::size_t>(std::min<std::uint64_t>(left, blockSize)));
        if (got == 0) {
            break;
        }
        left -= got;
        scanner.feed(std::string_view(block.data(), got), onLine);
    }
    scanner.finish(onLine);
}

} // namespace

CapCollection::Taken readCollectionFile(int descriptor, std::uint64_t size,
                                        CapCollection& collection,
                                        const CollectionReadCallbacks& callbacks,
                                        const CollectionReadOptions& options) {
    CapCollection loaded;
    try {
        // A guess from the lines of a typical collection; a file of shorter lines grows the room
        // as it goes, and room that longer lines leave unused is never touched.
        constexpr std::uint64_t typicalLineBytes = 64;
        loaded.reserve(static_cast<std::size_t>(size / typicalLineBytes));
    } catch (const std::bad_alloc&) {
        // Only a guess: the records may still fit one by one.
    }
    if (size >= hugePageBytes) {
        // Texts enough to fill a huge page at least, and room (only mapped, not touched) for
        // the 12 MB or so of a full block of typical records, so that the texts do not move
        // while a second core faults their pages in.
        constexpr std::uint64_t typicalBlockTextBytes = std::uint64_t{16} << 20;
        loaded.expectTextBytesPerBlock(
            static_cast<std::size_t>(std::min(wholeHugePages(size), typicalBlockTextBytes)));
    }
    std::optional<PagePrefaulter> prefaulter;
    constexpr std::uint64_t prefaultFrom = std::uint64_t{8} << 20; // four huge pages of texts
    if (size >= prefaultFrom) {
        prefaulter.emplace();
    }
    RecordMaker maker(loaded, callbacks, size, prefaulter ? &*prefaulter : nullptr);
    readLines(descriptor, size, std::max<std::size_t>(options.blockSize, 1), maker);
    if (prefaulter) {
        prefaulter.reset(); // done faulting in before the room past the texts goes back
        loaded.releaseUnusedTextRoom();
    }
    return collection.takeLoaded(std::move(loaded));
}

} // namespace dovra
