// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFileDevice.h"

#include <cerrno>
#include <new>
#include <stdexcept>

namespace dovra {

namespace {
// One MiB: pending bytes go to the file once they reach 1,048,576.
constexpr std::size_t blockSize = std::size_t{1} << 20;
}

AtomicFileDevice::~AtomicFileDevice() {
    if (isOpen()) {
        // Closing here flushes whatever is still pending.
        close();
    }
}

void AtomicFileDevice::close() {
    flush();
    QIODevice::close();
}

qint64 AtomicFileDevice::writeData(const char* data, qint64 length) {
    // After one failure every later write fails, even when the bytes would fit.
    if (error_ != 0) {
        return -1;
    }
    try {
        pending_.append(data, static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        error_ = ENOMEM;
    } catch (const std::length_error&) { // more than a string can hold: no memory holds it
        error_ = ENOMEM;
    }
    // For example, writes of 600 KiB and then 500 KiB bring pending to 1100 KiB, which is at least
    // the block size, so all of it is written in one go.
    if (error_ != 0 || (pending_.size() >= blockSize && !flush())) {
        return -1;
    }
    return length;
}

bool AtomicFileDevice::flush() {
    if (error_ == 0 && !pending_.empty()) {
        if (const FileResult written = file_.write(pending_); !written) {
            error_ = written.error().value();
        }
    }
    // Pending is cleared on failure too, so a failed device holds no memory.
    pending_.clear();
    return error_ == 0;
}

} // namespace dovra
