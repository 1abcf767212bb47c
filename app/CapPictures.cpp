// SPDX-License-Identifier: GPL-3.0-or-later
#include "CapPictures.h"

#include "scan/CapCrop.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace dovra {

namespace {

// Qt's writer at this quality packs with zlib's fastest level: a scan's grain leaves little
// to gain from more, and the default takes four times as long for a few per cent.
constexpr int pngQuality = 80;

QByteArray pngOf(const scan::CapCrop& crop) {
    const QImage image(crop.rgba.data(), crop.width, crop.height, crop.width * 4,
                       QImage::Format_RGBA8888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", pngQuality)) {
        throw std::bad_alloc(); // Qt's PNG writer fails only for want of memory
    }
    return bytes;
}

} // namespace

std::vector<QByteArray> capPictures(const scan::ScanImage& scan,
                                    const std::vector<scan::CapCircle>& outlines,
                                    const std::vector<bool>& wanted) {
    const std::size_t count = std::min(outlines.size(), wanted.size());
    std::vector<QByteArray> pngs(count);
    std::atomic<std::size_t> next{0};
    std::vector<std::exception_ptr> failures;
    const auto work = [&](std::exception_ptr& failure) {
        try {
            for (std::size_t i = next++; i < count; i = next++) {
                if (wanted[i]) {
                    pngs[i] = pngOf(scan::cropCap(scan, outlines[i]));
                }
            }
        } catch (...) {
            failure = std::current_exception();
            next = count; // the others stop too
        }
    };
    const unsigned helpers = std::min<unsigned>(std::max(1U, std::thread::hardware_concurrency()),
                                                static_cast<unsigned>(count));
    failures.resize(std::max(1U, helpers));
    std::vector<std::thread> threads;
    for (unsigned t = 1; t < helpers; ++t) {
        try {
            threads.emplace_back(work, std::ref(failures[t]));
        } catch (const std::system_error&) {
            break; // fewer threads do the same work
        }
    }
    work(failures[0]);
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return pngs;
}

} // namespace dovra
