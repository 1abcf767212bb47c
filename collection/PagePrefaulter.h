// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <initializer_list>
#include <mutex>
#include <thread>

namespace dovra {

// Faults fresh memory in on a thread of its own while the program goes on filling it. On these
// machines the first write to a huge page costs about 3 ms, as the host hands the memory over,
// and two cores take it about twice as fast as one: an open that fills 90 MB of texts spends a
// third of its time there.
//
// Only advice to the kernel (MADV_POPULATE_WRITE): the memory's contents never change, so memory
// that is written, moved or given back meanwhile comes to no harm; at worst a page is faulted in
// that nobody uses. Without a thread, or on a kernel that has no such advice, it does nothing.
class PagePrefaulter {
public:
    PagePrefaulter();
    // Waits for the huge page being faulted in, if any.
    ~PagePrefaulter();
    PagePrefaulter(const PagePrefaulter&) = delete;
    PagePrefaulter& operator=(const PagePrefaulter&) = delete;

    struct Range {
        char* from;
        char* to;
    };
    static constexpr std::size_t maxRanges = 4;

    // Faults in the whole huge pages within each range (the first maxRanges), range by range,
    // in place of what was asked before and not yet done.
    void ask(std::initializer_list<Range> ranges);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable asked_;
    std::array<Range, maxRanges> ranges_{}; // what is left to do, whole huge pages
    std::size_t rangeCount_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace dovra
