// SPDX-License-Identifier: GPL-3.0-or-later
#include "CollectionReader.h"

#include "CollectionLoader.h"
#include "RecordLineScanner.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <unistd.h>
#include <vector>

namespace dovra {

namespace {

// One read, again when a signal broke it off; 0 at the end or on an error, which counts as the
// end.
std::size_t readBlock(int descriptor, char* into, std::size_t want) {
    // A read cut off by a signal is tried again; any other error, like the end, gives 0, which
    // stops the caller.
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
    RecordMaker(CollectionLoader& loader, const CollectionReadCallbacks& callbacks)
        : loader_(loader), callbacks_(callbacks) {}

    void take(const RecordLine& fields, std::uint64_t consumed) {
        // The loader comes first, so the record callback only ever sees lines whose record already
        // exists.
        loader_.add(fields, consumed);
        if (callbacks_.record) {
            callbacks_.record(fields, consumed);
        }
        const std::string_view country = fields.texts[TextField::Country];
        // first_ is needed because previousCountry_ starts empty, and a first line with an empty
        // country would otherwise never be reported.
        if (first_ || country != previousCountry_) {
            first_ = false;
            previousCountry_.assign(country);
            if (callbacks_.country) {
                callbacks_.country(country);
            }
        }
    }

private:
    CollectionLoader& loader_;
    const CollectionReadCallbacks& callbacks_;
    std::string previousCountry_;
    bool first_ = true;
};

void readLines(int descriptor, std::uint64_t size, std::size_t blockSize, RecordMaker& maker) {
    RecordLineScanner scanner;
    const auto onLine = [&](std::string_view, const RecordLine& fields) {
        // The scanner's count at this point reaches through the end of this line's break, which is
        // the value handed to the loader and the callback.
        maker.take(fields, scanner.consumed());
    };
    std::vector<char> block(blockSize);
    // left caps the reads at size; for example, 300 KiB in 128 KiB blocks takes reads of 128, 128
    // and 44 KiB, and bytes added later are not read.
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
    // finish reports a last line that has no line break.
    scanner.finish(onLine);
}

} // namespace

CapCollection readCollectionAside(int descriptor, std::uint64_t size,
                                  const CollectionReadCallbacks& callbacks,
                                  const CollectionReadOptions& options) {
    CollectionLoader loader(size);
    RecordMaker maker(loader, callbacks);
    // A block size of 0 is raised to 1, since a read of 0 bytes would look like the end.
    readLines(descriptor, size, std::max<std::size_t>(options.blockSize, 1), maker);
    return loader.finish();
}

CapCollection::Taken readCollectionFile(int descriptor, std::uint64_t size,
                                        CapCollection& collection,
                                        const CollectionReadCallbacks& callbacks,
                                        const CollectionReadOptions& options) {
    // The file is read into a separate collection first, so a throw leaves `collection` untouched.
    return collection.takeLoaded(readCollectionAside(descriptor, size, callbacks, options));
}

} // namespace dovra
