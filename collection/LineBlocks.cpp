// SPDX-License-Identifier: GPL-3.0-or-later
#include "LineBlocks.h"

namespace dovra {

LineBlocks::LineBlocks(BlockSink sink)
    : sink_(std::move(sink)), room_(blockSize + 4096), block_(new char[room_]) {}

bool LineBlocks::flush() {
    // Once a block is refused, the sink is never called again, because of the short-circuit.
    refused_ = refused_ || !sink_(std::string_view(block_.get(), used_));
    used_ = 0;
    return !refused_;
}

char* LineBlocks::roomElsewhere(std::size_t longest) {
    if (refused_ || (used_ > 0 && !flush())) {
        return nullptr;
    }
    // used_ is 0 by this point, so replacing the buffer with a larger one loses no lines.
    if (longest > room_) { // a record with texts of megabytes
        room_ = longest;
        block_.reset(new char[room_]);
    }
    return block_.get() + used_;
}

bool LineBlocks::finish() {
    // With nothing used, no empty block is handed on.
    return !refused_ && (used_ == 0 || flush());
}

} // namespace dovra
