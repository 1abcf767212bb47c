// SPDX-License-Identifier: GPL-3.0-or-later
#include "AtomicFileDevice.h"

namespace dovra {

namespace {
constexpr std::size_t blockSize = std::size_t{1} << 20;
}

AtomicFileDevice::~AtomicFileDevice() {
    if (isOpen()) {
        close();
    }
}

void AtomicFileDevice::close() {
    flush();
    QIODevice::close();
}

qint64 AtomicFileDevice::writeData(const char* data, qint64 length) {
    if (!intact_) {
        return -1;
    }
    pending_.append(data, static_cast<std::size_t>(length));
    if (pending_.size() >= blockSize && !flush()) {
        return -1;
    }
    return length;
}

bool AtomicFileDevice::flush() {
    if (intact_ && !pending_.empty()) {
        intact_ = bool(file_.write(pending_));
    }
    pending_.clear();
    return intact_;
}

} // namespace dovra
