// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CapCollection.h"
#include "RecordLineCodec.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

namespace dovra {

// What the reader tells while a file loads, always on the thread that called it and in the
// order of the file's lines. Either may be empty.
struct CollectionReadCallbacks {
    // After the line's record was made: its fields (views valid during the call only) and the
    // bytes of the file taken up to the end of its line break.
    std::function<void(const RecordLine& fields, std::uint64_t consumed)> record;
    // After `record`, for the first line and for every line whose country differs from the one
    // of the line before: neighbouring lines mostly share theirs, so the caller looks up far
    // fewer countries.
    std::function<void(std::string_view country)> country;
};

struct CollectionReadOptions {
    // Bytes asked of the file per read. Small blocks only make sense in tests.
    std::size_t blockSize = std::size_t{128} << 10;
};

// Reads the collection file open at `descriptor`, up to `size` bytes (a file that grows
// meanwhile is not followed; a read error counts as the end), into a collection of its own, for
// CapCollection::takeLoaded to join. Throws std::bad_alloc (or whatever a callback throws).
CapCollection readCollectionAside(int descriptor, std::uint64_t size,
                                  const CollectionReadCallbacks& callbacks,
                                  const CollectionReadOptions& options = {});

// The same, joined to `collection` by takeLoaded: the first record in front, the others at the
// end. Throws std::bad_alloc (or whatever a callback throws) with `collection` unchanged, so a
// file too large for the memory costs no record.
CapCollection::Taken readCollectionFile(int descriptor, std::uint64_t size,
                                        CapCollection& collection,
                                        const CollectionReadCallbacks& callbacks,
                                        const CollectionReadOptions& options = {});

} // namespace dovra
