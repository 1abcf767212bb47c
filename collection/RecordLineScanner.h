#pragma once

#include "CollectionFile.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dovra {

// Where the separators and the line breaks are among up to 64 bytes: bit i stands for bytes[i].
struct SpecialBytes {
    std::uint64_t separators = 0;
    std::uint64_t breaks = 0;
};
SpecialBytes findSpecialBytes(const char* bytes, std::size_t count);

// Cuts a file's bytes into lines by the rules of LineSplitter and each line into its fields by
// those of splitRecordLine, both in the same pass over the bytes: a million lines are read once
// instead of twice. A line that spans blocks is gathered and split the plain way.
class RecordLineScanner {
public:
    // Calls onLine(std::string_view line, const RecordLine& fields) for every line the block
    // completes; both are valid only during the call.
    template <class OnLine> void feed(std::string_view block, OnLine&& onLine);
    // The end of the file, as LineSplitter::finish.
    template <class OnLine> void finish(OnLine&& onLine);
    std::uint64_t consumed() const { return consumed_; }

private:
    template <class OnLine> void emitPending(OnLine& onLine) {
        onLine(std::string_view(pending_), splitRecordLine(pending_));
        pending_.clear();
    }
    // The line that earlier blocks left open, completed from the block's start; returns where
    // the next line starts, or the block's size when the block did not complete it.
    template <class OnLine> std::size_t completePending(std::string_view block, OnLine& onLine);

    std::string pending_;
    bool heldCr_ = false;
    std::uint64_t fed_ = 0;
    std::uint64_t consumed_ = 0;
};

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
    const std::size_t end = LineSplitter::findBreak(block, 0);
    if (end == size) {
        pending_.append(block);
        return size;
    }
    pending_.append(block.substr(0, end));
    const std::size_t next = LineSplitter::afterBreak(block, end);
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
        const std::size_t next = LineSplitter::afterBreak(block, end);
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
