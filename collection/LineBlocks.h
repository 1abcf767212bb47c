// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace dovra {

// Where a file's bytes go, a block at a time; false when they could not be taken.
using BlockSink = std::function<bool(std::string_view block)>;

// Lines written straight into blocks of about 1 MiB, each handed whole to a sink: how the
// collection file and the exports are written. A line never spans two blocks; a line longer
// than a block comes as a block of its own. Lines go into a buffer of fixed room rather than
// being appended to a string, whose growth would first fill every byte with zeros.
class LineBlocks {
public:
    explicit LineBlocks(BlockSink sink);

    // Room for a line of at most `longest` bytes, the block so far handed on first when it
    // cannot hold that too. Null once the sink has refused a block. Inline, as a million lines
    // ask for room.
    char* room(std::size_t longest) {
        if (longest <= room_ - used_ && !refused_) {
            return block_.get() + used_;
        }
        return roomElsewhere(longest);
    }
    // The line written into that room ends at `end`; a full block goes to the sink. False when
    // the sink refused it.
    bool wrote(const char* end) {
        used_ = static_cast<std::size_t>(end - block_.get());
        return used_ < blockSize || flush();
    }
    // Hands on what is left, if anything; false when a block was refused.
    bool finish();

private:
    static constexpr std::size_t blockSize = std::size_t{1} << 20;

    char* roomElsewhere(std::size_t longest);
    bool flush();

    BlockSink sink_;
    std::size_t room_;
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    bool refused_ = false;
};

} // namespace dovra
