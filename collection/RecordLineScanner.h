// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteWords.h"
#include "RecordLineCodec.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dovra {

// Where the separators and the line breaks are among up to 64 bytes: bit i stands for bytes[i].
struct SpecialBytes {
    std::uint64_t separators = 0;
    std::uint64_t breaks = 0;
};
SpecialBytes findSpecialBytes(const char* bytes, std::size_t count);

// Cuts the bytes of a collection file into lines while they arrive in blocks of any size, so a
// large file is read in big chunks and the caller can still show progress line by line, and
// each line into its fields by the rules of splitRecordLine, both in the same pass over the
// bytes: a million lines are read once instead of twice. A line that spans blocks is gathered
// and split the plain way.
// A line ends at CR, at LF or at CR LF (one break); LF CR is two breaks. A NUL ends a line and
// belongs to none. The end of the file ends a last line that has at least one byte; a file that
// ends with a break gives no extra empty line.
class RecordLineScanner {
public:
    // Feeds the next block of the file; calls onLine(std::string_view line, const RecordLine&
    // fields) for every line the block completes; both are valid only during the call.
    template <class OnLine> void feed(std::string_view block, OnLine&& onLine);
    // The end of the file (or a read error, which counts as the end): completes a last line
    // without a break.
    template <class OnLine> void finish(OnLine&& onLine);
    // Bytes taken so far, up to and including the whole break (both bytes of CR LF) of the line
    // last reported.
    std::uint64_t consumed() const { return consumed_; }

private:
    // Where the next break is at or after `at`, or the block's size: the end of a line that an
    // earlier block began, which may be megabytes long.
    static std::size_t findBreak(std::string_view block, std::size_t at);
    // Where the line after the break at block[end] begins; 0 when that break is a CR that ends
    // the block, as whether an LF follows decides how far it reaches.
    static std::size_t afterBreak(std::string_view block, std::size_t end) {
        std::size_t next = end + 1;
        if (block[end] == '\r') {
            if (next == block.size()) {
                return 0;
            }
            if (block[next] == '\n') {
                ++next;
            }
        }
        return next;
    }

    template <class OnLine> void emitPending(OnLine& onLine) {
        onLine(std::string_view(pending_), splitRecordLine(pending_));
        pending_.clear();
    }
    // The line that earlier blocks left open, completed from the block's start; returns where
    // the next line starts, or the block's size when the block did not complete it.
    template <class OnLine> std::size_t completePending(std::string_view block, OnLine& onLine);

    std::string pending_;   // the start of a line that an earlier block left open
    bool heldCr_ = false;   // pending_ ended at a CR that was the last byte of a block
    std::uint64_t fed_ = 0; // bytes of all blocks before the one being fed
    std::uint64_t consumed_ = 0;
};

inline std::size_t RecordLineScanner::findBreak(std::string_view block, std::size_t at) {
    const std::size_t size = block.size();
    while (at < size) {
        // Eight bytes at a time while none of them is below '\r' + 1: almost all of a text.
        for (; size - at >= 8; at += 8) {
            if (bytewords::holdsBelow(bytewords::load(block.data() + at), '\r' + 1) != 0) {
                break;
            }
        }
        // Byte by byte through the word that holds a low byte, a tab may be all it is.
        for (const std::size_t stop = std::min(size, at + 8); at < stop; ++at) {
            if (endsLine(block[at])) {
                return at;
            }
        }
    }
    return size;
}

template <class OnLine>
std::size_t RecordLineScanner::completePending(std::string_view block, OnLine& onLine) {
    const std::size_t size = block.size();
    if (heldCr_) {
        heldCr_ = false;
        const std::size_t next = block[0] == '\n' ? 1 : 0;
        consumed_ = fed_ + next;
        emitPending(onLine);
        return next;
    }
    const std::size_t end = findBreak(block, 0);
    if (end == size) {
        pending_.append(block);
        return size;
    }
    pending_.append(block.substr(0, end));
    const std::size_t next = afterBreak(block, end);
    if (next == 0) {
        heldCr_ = true;
        return size;
    }
    consumed_ = fed_ + next;
    emitPending(onLine);
    return next;
}

template <class OnLine> void RecordLineScanner::feed(std::string_view block, OnLine&& onLine) {
    const std::size_t size = block.size();
    std::size_t lineStart = 0;
    if (size > 0 && (heldCr_ || !pending_.empty())) {
        lineStart = completePending(block, onLine);
    }
    constexpr std::size_t fieldCount = 8;
    while (lineStart < size) {
        std::size_t stops[fieldCount];
        std::size_t found = 0;
        std::size_t end = size;
        for (std::size_t at = lineStart; at < size && end == size; at += 64) {
            const SpecialBytes special =
                findSpecialBytes(block.data() + at, std::min<std::size_t>(64, size - at));
            std::uint64_t separators = special.separators;
            if (special.breaks != 0) {
                const int first = std::countr_zero(special.breaks);
                end = at + static_cast<std::size_t>(first);
                separators &= (std::uint64_t{1} << first) - 1; // those of this line only
            }
            for (; separators != 0 && found < fieldCount; separators &= separators - 1) {
                stops[found++] =
                    at - lineStart + static_cast<std::size_t>(std::countr_zero(separators));
            }
        }
        if (end == size) {
            pending_.assign(block.substr(lineStart));
            break;
        }
        const std::size_t next = afterBreak(block, end);
        if (next == 0) {
            pending_.assign(block.substr(lineStart, end - lineStart));
            heldCr_ = true;
            break;
        }
        consumed_ = fed_ + next;
        const std::string_view line = block.substr(lineStart, end - lineStart);
        onLine(line, recordLineFromStops(line, stops, found));
        lineStart = next;
    }
    fed_ += size;
}

template <class OnLine> void RecordLineScanner::finish(OnLine&& onLine) {
    if (!heldCr_ && pending_.empty()) {
        return;
    }
    heldCr_ = false;
    consumed_ = fed_;
    emitPending(onLine);
}

} // namespace dovra
