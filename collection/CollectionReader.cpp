#include "CollectionReader.h"

#include "LargeArrays.h"
#include "RecordLineScanner.h"

#include <algorithm>
#include <cerrno>
#include <new>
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
    RecordMaker(CapCollection& loaded, const CollectionReadCallbacks& callbacks)
        : loaded_(loaded), callbacks_(callbacks) {}

    void take(const RecordLine& fields, std::uint64_t consumed) {
        // What follows reads the fields from the line, not back from the record, whose texts
        // are packed.
        storeRecordLine(fields, loaded_.insertAfterCurrent());
        if (callbacks_.record) {
            callbacks_.record(fields, consumed);
        }
        const std::string_view country = fields.texts[static_cast<std::size_t>(TextField::Country)];
        if (first_ || country != previousCountry_) {
            first_ = false;
            previousCountry_.assign(country);
            if (callbacks_.country) {
                callbacks_.country(country);
            }
        }
    }

private:
    CapCollection& loaded_;
    const CollectionReadCallbacks& callbacks_;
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
        // Texts enough to fill a huge page at least: from there the kernel moves whole pages
        // as the arena grows.
        loaded.expectTextBytesPerBlock(hugePageBytes);
    }
    RecordMaker maker(loaded, callbacks);
    readLines(descriptor, size, std::max<std::size_t>(options.blockSize, 1), maker);
    return collection.takeLoaded(std::move(loaded));
}

} // namespace dovra
