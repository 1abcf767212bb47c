// SPDX-License-Identifier: GPL-3.0-or-later
#include "PagePrefaulter.h"

#include "LargeArrays.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <exception>
#include <sys/mman.h>

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23 // Linux 5.14; older kernels refuse it with EINVAL
#endif

namespace dovra {

namespace {

char* roundUp(char* address) {
    const auto value = reinterpret_cast<std::uintptr_t>(address);
    return address + (wholeHugePages(value) - value);
}

} // namespace

// The thread starts here. If std::thread throws, thread_ stays unjoinable, and then both ask and
// the destructor return at once, so the object does nothing.
PagePrefaulter::PagePrefaulter() {
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::exception&) {
        // No thread to be had: the program faults its memory in itself, as it always could.
    }
}

PagePrefaulter::~PagePrefaulter() {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        // stop_ is set under the mutex so that run, between checking its wait predicate and
        // sleeping, cannot miss the notify that follows.
        stop_ = true;
    }
    asked_.notify_one();
    // run checks stop_ before it takes each page, so the join waits for at most the one madvise
    // already under way.
    thread_.join();
}

// Setting rangeCount_ to 0 drops whatever earlier asks left undone. A range is kept only if at
// least one whole huge page lies between its rounded-up start and its end. For example, with a
// start already rounded and an end 1.5 pages further on, one page is done and the remaining half
// page is dropped.
void PagePrefaulter::ask(std::initializer_list<Range> ranges) {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        rangeCount_ = 0;
        for (const Range& range : ranges) {
            char* const from = roundUp(range.from);
            if (rangeCount_ < maxRanges && from < range.to &&
                static_cast<std::size_t>(range.to - from) >= hugePageBytes) {
                ranges_[rangeCount_++] = {from, range.to};
            }
        }
    }
    asked_.notify_one();
}

void PagePrefaulter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] { return stop_ || rangeCount_ > 0; });
        if (stop_) {
            return;
        }
        Range& range = ranges_[0];
        char* const page = range.from;
        range.from += hugePageBytes;
        if (range.from > range.to ||
            static_cast<std::size_t>(range.to - range.from) < hugePageBytes) {
            std::copy(ranges_.begin() + 1, ranges_.begin() + rangeCount_, ranges_.begin());
            --rangeCount_;
        }
        // The lock is not held during madvise, so ask and the destructor never wait on a page
        // being faulted in.
        lock.unlock();
        const bool refused =
            ::madvise(page, hugePageBytes, MADV_POPULATE_WRITE) != 0 && errno == EINVAL;
        lock.lock();
        if (refused) {
            // A kernel without the advice: nothing more to be done here.
            asked_.wait(lock, [this] { return stop_; });
            return;
        }
    }
}

} // namespace dovra
