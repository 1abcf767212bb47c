#pragma once

#include "CapCollection.h"
#include "CapRecord.h"
#include "RecordLineCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace dovra {

// Cuts the bytes of a collection file into lines while they arrive in blocks of any size, so a
// large file is read in big chunks and the caller can still show progress line by line.
// A line ends at CR, at LF or at CR LF (one break); LF CR is two breaks. A NUL ends a line and
// belongs to none. The end of the file ends a last line that has at least one byte; a file that
// ends with a break gives no extra empty line.
class LineSplitter {
public:
    // Feeds the next block of the file; calls onLine(std::string_view line) for every line the
    // block completes. The view is valid only during the call.
    template <class OnLine> void feed(std::string_view block, OnLine&& onLine);

    // The end of the file (or a read error, which counts as the end): completes a last line
    // without a break.
    template <class OnLine> void finish(OnLine&& onLine);

    // Bytes taken so far, up to and including the whole break (both bytes of CR LF) of the line
    // last reported.
    std::uint64_t consumed() const { return consumed_; }

    static bool isBreak(char c) { return endsLine(c); }
    // Where the next break is at or after `at`, or the block's size.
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

private:
    std::string pending_;   // the start of a line that an earlier block left open
    bool heldCr_ = false;   // pending_ ended at a CR that was the last byte of a block
    std::uint64_t fed_ = 0; // bytes of all blocks before the one being fed
    std::uint64_t consumed_ = 0;
};

// Stores the eight fields of a line in the record, all of them.
void readRecordLine(std::string_view line, CapRecord& record);
void readRecordLine(std::string_view line, CapFields& record);
// A line's fields as plain values.
CapFields capFieldsOf(const RecordLine& fields);

// Appends the record as one line ended by CR LF, as putRecordLine writes it.
void appendRecordLine(const RecordLine& record, std::string& out);
void appendRecordLine(const CapRecord& record, std::string& out);
void appendRecordLine(const CapFields& record, std::string& out);

// Writes every record in collection order by a walk, which leaves the last record current, in
// blocks of about 1 MiB. The garbage that edits left among the texts is freed first. An empty
// collection gives no block. Returns false as soon as a sink call returns false; no block follows
// it, and the last record is current all the same.
bool writeCollection(CapCollection& collection,
                     const std::function<bool(std::string_view block)>& sink);

template <class OnLine> void LineSplitter::feed(std::string_view block, OnLine&& onLine) {
    const std::size_t size = block.size();
    std::size_t at = 0;
    if (heldCr_ && size > 0) {
        heldCr_ = false;
        if (block[0] == '\n') {
            at = 1;
        }
        consumed_ = fed_ + at;
        onLine(std::string_view(pending_));
        pending_.clear();
    }
    while (at < size) {
        const std::size_t start = at;
        const std::size_t end = findBreak(block, start);
        if (end == size) {
            pending_.append(block.substr(start));
            break;
        }
        const std::size_t next = afterBreak(block, end);
        if (next == 0) {
            pending_.append(block.substr(start, end - start));
            heldCr_ = true;
            break;
        }
        consumed_ = fed_ + next;
        if (pending_.empty()) {
            onLine(block.substr(start, end - start));
        } else {
            pending_.append(block.substr(start, end - start));
            onLine(std::string_view(pending_));
            pending_.clear();
        }
        at = next;
    }
    fed_ += size;
}

inline std::size_t LineSplitter::findBreak(std::string_view block, std::size_t at) {
    const std::size_t size = block.size();
    while (at < size) {
        // Eight bytes at a time while none of them is below '\r' + 1: almost all of a file.
        constexpr std::uint64_t ones = 0x0101010101010101;
        constexpr std::uint64_t highs = 0x8080808080808080;
        for (; size - at >= 8; at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, block.data() + at, 8);
            if (((word - ones * ('\r' + 1)) & ~word & highs) != 0) {
                break;
            }
        }
        // Byte by byte through the word that holds a low byte, a tab may be all it is.
        for (const std::size_t stop = std::min(size, at + 8); at < stop; ++at) {
            if (isBreak(block[at])) {
                return at;
            }
        }
    }
    return size;
}

template <class OnLine> void LineSplitter::finish(OnLine&& onLine) {
    if (!heldCr_ && pending_.empty()) {
        return;
    }
    heldCr_ = false;
    consumed_ = fed_;
    onLine(std::string_view(pending_));
    pending_.clear();
}

} // namespace dovra
