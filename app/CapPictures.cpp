// SPDX-License-Identifier: GPL-3.0-or-later
#include "CapPictures.h"

#include "picture/PngWriter.h"
#include "scan/CapCrop.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <new>
#include <system_error>
#include <thread>

namespace dovra {

std::vector<QByteArray> capPictures(const scan::ScanImage& scan,
                                    const std::vector<scan::CapCircle>& outlines,
                                    const std::vector<bool>& wanted,
                                    const std::function<void(std::size_t)>& packed) {
    // Only outlines that also have a wanted flag count; any extra entries in either vector are
    // ignored.
    const std::size_t count = std::min(outlines.size(), wanted.size());
    std::vector<QByteArray> pngs(count);
    // next hands out indices, and each index is taken by exactly one thread through its atomic
    // increment. done counts finished indices across all threads.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::vector<std::exception_ptr> failures;
    const auto work = [&](std::exception_ptr& failure, bool reporting) {
        try {
            for (std::size_t i = next++; i < count; i = next++) {
                if (wanted[i]) {
                    const scan::CapCrop crop = scan::cropCap(scan, outlines[i]);
                    pngs[i] = picture::encodeRgbaPng(crop.rgba.data(), crop.width, crop.height);
                }
                // Unwanted caps count as done too, so the progress reaches count.
                const std::size_t now = ++done;
                if (reporting && packed) {
                    packed(now);
                }
            }
        } catch (...) {
            failure = std::current_exception();
            // Each thread's next claim is then past count, so every thread stops after its current
            // cap.
            next = count; // the others stop too
        }
    };
    // One thread per core, but no more than there are caps: 8 cores and 3 caps give 3 threads, and
    // the calling thread is one of them.
    const unsigned helpers = std::min<unsigned>(std::max(1U, std::thread::hardware_concurrency()),
                                                static_cast<unsigned>(count));
    // There is at least one slot, so the calling thread has one even when count is 0 and helpers
    // is 0.
    failures.resize(std::max(1U, helpers));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < helpers; ++t) {
        try {
            // Helper t records its failure in slot t and never reports. Only the calling thread,
            // slot 0, calls packed.
            threads.emplace_back(work, std::ref(failures[t]), false);
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    work(failures[0], true);
    for (std::thread& thread : threads) {
        thread.join();
    }
    // All threads are joined first, then the failure in the lowest slot is rethrown.
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return pngs;
}

} // namespace dovra
