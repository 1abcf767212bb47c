// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/CapSignature.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace dovra::scan {

// What a picture file was when its signature was made: a file changed since, or replaced by
// another of the same name, has another size or modification time and is made anew.
struct FileStamp {
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};

// A signature remembered for a picture file, or that the file could not be read (so that a
// broken picture is not decoded again at every start, only once it changes).
struct CachedSignature {
    FileStamp stamp;
    bool readable = false;
    CapSignature signature{};
};

// The signatures of pictures by their file's path, kept between runs in one file of the cache
// folder. Derived data only: a file that is missing, cut short, damaged, or written by another
// version of the format reads as empty, and everything in it is made again from the pictures.
using SignatureCache = std::unordered_map<std::string, CachedSignature>;

// The cache in the file, or an empty one when the file cannot be trusted. Never throws for
// what the file holds; throws std::bad_alloc when memory runs out.
SignatureCache readSignatureCache(const std::string& file);

// Writes the cache whole into a new file beside `file` and then puts it in its place, so that a
// failure or a crash leaves the old cache or the new one, never half of one. Makes the folder
// when it is missing. False when it could not be written.
bool writeSignatureCache(const std::string& file, const SignatureCache& cache);

} // namespace dovra::scan
