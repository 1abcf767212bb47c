// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/ScanShrink.h"

#include "scan/MatView.h"

#include <new>
#include <opencv2/imgproc.hpp>

namespace dovra::scan {

bool shrinkScan(const ScanImage& from, std::uint8_t* to, int width, int height,
                std::ptrdiff_t bytesPerLine) {
    if (!from.pixels || !to || width <= 0 || height <= 0 || width > from.width ||
        height > from.height || from.bytesPerLine < std::ptrdiff_t(from.width) * 3 ||
        bytesPerLine < std::ptrdiff_t(width) * 3) {
        return false;
    }
    try {
        const cv::Mat source = matOf(from);
        cv::Mat target(height, width, CV_8UC3, to, std::size_t(bytesPerLine));
        cv::resize(source, target, target.size(), 0, 0, cv::INTER_AREA);
        // resize writes into the caller's rows only if it needs no new buffer of its own.
        return target.data == to;
    } catch (const cv::Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace dovra::scan
