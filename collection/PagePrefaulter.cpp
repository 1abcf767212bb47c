#include "PagePrefaulter.h"

#include "LargeArrays.h"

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
    return address + (hugePageBytes - value % hugePageBytes) % hugePageBytes;
}

} // namespace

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
        stop_ = true;
    }
    asked_.notify_one();
    thread_.join();
}

void PagePrefaulter::ask(char* from, char* to) {
    if (!thread_.joinable()) {
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        from_ = roundUp(from);
        to_ = to;
    }
    asked_.notify_one();
}

void PagePrefaulter::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        asked_.wait(lock, [this] {
            return stop_ || (from_ < to_ && static_cast<std::size_t>(to_ - from_) >= hugePageBytes);
        });
        if (stop_) {
            return;
        }
        char* const page = from_;
        from_ += hugePageBytes;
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
