// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/SignatureCache.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace dovra::scan {
namespace {

// The file: a header (magic, format version, signature size, count), the entries (path length,
// path, size, modification time, readable, signature), then a checksum of all that, every
// number little-endian.
constexpr std::string_view magic = "DOVRASIG";
// A new way of making signatures is a new version: the old ones are no use then.
constexpr std::uint32_t formatVersion = 1;
// Magic (8 bytes), format version (4), signature size (4) and entry count (8): 24 bytes ahead of
// the first entry.
constexpr std::size_t headerBytes = 8 + 4 + 4 + 8;
constexpr std::size_t checksumBytes = 8;
// Every part of an entry but its path: path length (4), size (8), modification time (8), readable
// flag (1) and the signature, so an entry takes at least one byte more than this.
constexpr std::size_t fixedEntryBytes = 4 + 8 + 8 + 1 + signatureBytes;
// No path is longer; a length beyond it is damage, not a path.
constexpr std::uint32_t longestPath = 1 << 16;
// A cache of a million pictures is some 250 MB; a larger file is not one of ours.
constexpr std::int64_t largestFile = std::int64_t{1} << 30;

// FNV-1a over the bytes: each byte is folded into the hash, then the hash is multiplied, wrapping
// modulo 2^64, so any changed or moved byte almost surely changes the result.
std::uint64_t checksumOf(const std::uint8_t* bytes, std::size_t count) {
    std::uint64_t hash = 14695981039346656037ULL; // FNV-1a
    for (std::size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 1099511628211ULL;
    }
    return hash;
}

// Builds the file in memory so that the checksum can be taken over the whole of it before anything
// is written to disk.
class Writer {
public:
    void bytes(const void* data, std::size_t count) {
        const auto* at = static_cast<const std::uint8_t*>(data);
        out_.insert(out_.end(), at, at + count);
    }
    // Low byte first: 0x0102 at width 4 gives 02 01 00 00, the order Reader::number expects.
    void number(std::uint64_t value, int width) {
        for (int i = 0; i < width; ++i) {
            out_.push_back(std::uint8_t(value >> (8 * i)));
        }
    }
    std::vector<std::uint8_t>& out() { return out_; }

private:
    std::vector<std::uint8_t> out_;
};

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t count) : at_(data), end_(data + count) {}
    // Each read fails, without moving on, when fewer bytes remain than asked for, so a truncated
    // body stops parse rather than reading past the end.
    bool number(std::uint64_t& value, int width) {
        if (end_ - at_ < width) {
            return false;
        }
        value = 0;
        for (int i = 0; i < width; ++i) {
            value |= std::uint64_t(at_[i]) << (8 * i);
        }
        at_ += width;
        return true;
    }
    bool bytes(void* target, std::size_t count) {
        if (std::size_t(end_ - at_) < count) {
            return false;
        }
        std::memcpy(target, at_, count);
        at_ += count;
        return true;
    }
    bool text(std::string& target, std::size_t count) {
        if (std::size_t(end_ - at_) < count) {
            return false;
        }
        target.assign(reinterpret_cast<const char*>(at_), count);
        at_ += count;
        return true;
    }
    bool atEnd() const { return at_ == end_; }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

// The file's bytes, if it is an ordinary file of a size a cache can have; a FIFO or a device
// put in its place is not waited on.
bool readWhole(const std::string& file, std::vector<std::uint8_t>& bytes) {
    // O_NONBLOCK keeps a FIFO from holding the open until a writer comes; fstat then turns away
    // anything that is not a regular file.
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status {};
    bool ok = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) &&
              status.st_size <= largestFile;
    if (ok) {
        bytes.resize(std::size_t(status.st_size));
        std::size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(descriptor, bytes.data() + got, bytes.size() - got);
            // A read interrupted by a signal is retried; zero (end of file) or an error ends the
            // loop, and the size check below then fails.
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += std::size_t(n);
        }
        // A file that shrank while being read comes out short and is rejected whole.
        ok = got == bytes.size();
    }
    ::close(descriptor);
    return ok;
}

// Any damage yields an empty cache rather than the entries read so far, so a bad file costs only
// the recomputation of signatures.
SignatureCache parse(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() < headerBytes + checksumBytes) {
        return {};
    }
    const std::size_t body = bytes.size() - checksumBytes;
    Reader trailer(bytes.data() + body, checksumBytes);
    std::uint64_t stored = 0;
    // The checksum is checked first, over everything before the last 8 bytes, so the fields below
    // are only parsed when they are as written.
    if (!trailer.number(stored, 8) || stored != checksumOf(bytes.data(), body)) {
        return {};
    }
    Reader in(bytes.data(), body);
    std::string head;
    std::uint64_t version = 0, size = 0, count = 0;
    // A count larger than the body could hold, even with one-byte paths, is refused before reserve
    // would ask for room for it.
    if (!in.text(head, magic.size()) || head != magic || !in.number(version, 4) ||
        version != formatVersion || !in.number(size, 4) || size != signatureBytes ||
        !in.number(count, 8) || count > (body - headerBytes) / fixedEntryBytes) {
        return {};
    }
    SignatureCache cache;
    cache.reserve(std::size_t(count));
    for (std::uint64_t i = 0; i < count; ++i) {
        std::uint64_t length = 0, fileSize = 0, modified = 0, readable = 0;
        std::string path;
        CachedSignature entry;
        if (!in.number(length, 4) || length == 0 || length > longestPath ||
            !in.text(path, std::size_t(length)) || !in.number(fileSize, 8) ||
            !in.number(modified, 8) || !in.number(readable, 1) || readable > 1 ||
            !in.bytes(entry.signature.data(), signatureBytes)) {
            return {};
        }
        entry.stamp = {std::int64_t(fileSize), std::int64_t(modified)};
        entry.readable = readable == 1;
        // A path that appears twice keeps its last entry.
        cache.insert_or_assign(std::move(path), entry);
    }
    // Bytes left over after the counted entries mean the count and the body disagree.
    return in.atEnd() ? cache : SignatureCache();
}

bool writeAll(int descriptor, const std::vector<std::uint8_t>& bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += std::size_t(n);
    }
    return true;
}

} // namespace

SignatureCache readSignatureCache(const std::string& file) {
    std::vector<std::uint8_t> bytes;
    return readWhole(file, bytes) ? parse(bytes) : SignatureCache();
}

bool writeSignatureCache(const std::string& file, const SignatureCache& cache) {
    Writer out;
    out.bytes(magic.data(), magic.size());
    out.number(formatVersion, 4);
    out.number(signatureBytes, 4);
    // The header's count must match the entries written below, so it skips the same paths the
    // second loop skips.
    std::uint64_t count = 0;
    for (const auto& [path, entry] : cache) {
        count += !path.empty() && path.size() <= longestPath;
    }
    out.number(count, 8);
    for (const auto& [path, entry] : cache) {
        if (path.empty() || path.size() > longestPath) {
            continue; // no file has such a name
        }
        // Paths are at most longestPath bytes long, so the length fits in its four bytes.
        out.number(path.size(), 4);
        out.bytes(path.data(), path.size());
        out.number(std::uint64_t(entry.stamp.size), 8);
        out.number(std::uint64_t(entry.stamp.modifiedNanoseconds), 8);
        out.number(entry.readable ? 1 : 0, 1);
        out.bytes(entry.signature.data(), signatureBytes);
    }
    out.number(checksumOf(out.out().data(), out.out().size()), 8);

    std::error_code error;
    const std::filesystem::path target(file);
    if (target.has_parent_path()) {
        // A failure here is left to show itself: mkstemp below then fails in a directory that does
        // not exist.
        std::filesystem::create_directories(target.parent_path(), error);
    }
    // mkstemp replaces the Xs in place, so afterwards `temporary` names the file it created, in
    // the same directory as the target, so that rename can replace the target.
    std::string temporary = file + ".XXXXXX";
    const int descriptor = ::mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    // fsync before rename, so the name never points at contents that have not yet reached the
    // disk.
    const bool written = writeAll(descriptor, out.out()) && ::fsync(descriptor) == 0;
    const bool closed = ::close(descriptor) == 0;
    // Any failure leaves the previous cache file as it was and removes the partial one.
    if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace dovra::scan
