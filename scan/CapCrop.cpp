// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CapCrop.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace dovra::scan {
namespace {

constexpr double margin = 0.04; // of the diameter, on each side
// A square larger than this comes from no real circle; it is refused rather than allocated.
constexpr int largestSquare = 1 << 15;

// Along one row of the square, the horizontal distances from the centre up to which a pixel
// is surely opaque and from which it is surely clear; only the few pixels between are blended.
// The two pixels of slack on each side keep rounding from ever deciding a pixel differently
// than the blend would.
struct Band {
    double opaqueTo;
    double clearFrom;
};

Band bandOf(double radius, double dy) {
    const double inner = (radius - 0.5) * (radius - 0.5) - dy * dy;
    const double outer = (radius + 0.5) * (radius + 0.5) - dy * dy;
    return {radius > 0.5 && inner > 0 ? std::sqrt(inner) - 2 : -1,
            outer > 0 ? std::sqrt(outer) + 2 : 0};
}

} // namespace

CapCrop cropCap(const ScanImage& scan, const CapCircle& cap, int largestSide) {
    if (!scan.pixels || scan.width <= 0 || scan.height <= 0 ||
        scan.bytesPerLine < std::ptrdiff_t(scan.width) * 3 || !std::isfinite(cap.x) ||
        !std::isfinite(cap.y) || !std::isfinite(cap.radius) || cap.radius <= 0) {
        return {};
    }
    const double exact = 2 * cap.radius * (1 + 2 * margin);
    if (exact > largestSquare) {
        return {};
    }
    const int side = std::max(1, int(std::lround(exact)));
    // Pixel i covers i - 0.5 to i + 0.5, so the square's first pixel is the one whose left edge
    // lies nearest to its left side.
    const long left = std::lround(cap.x - side / 2.0 + 0.5);
    const long top = std::lround(cap.y - side / 2.0 + 0.5);
    cv::Mat square(side, side, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    for (int row = 0; row < side; ++row) {
        const long y = top + row;
        if (y < 0 || y >= scan.height) {
            continue;
        }
        const std::uint8_t* source = scan.pixels + std::ptrdiff_t(y) * scan.bytesPerLine;
        std::uint8_t* target = square.ptr<std::uint8_t>(row);
        const double dy = double(y) - cap.y;
        const Band band = bandOf(cap.radius, dy);
        for (int column = 0; column < side; ++column) {
            const long x = left + column;
            if (x < 0 || x >= scan.width) {
                continue;
            }
            std::copy_n(source + 3 * x, 3, target + 4 * column);
            const double dx = std::abs(double(x) - cap.x);
            if (dx <= band.opaqueTo) {
                target[4 * column + 3] = 255;
            } else if (dx < band.clearFrom) {
                // Opaque inside, transparent outside, a pixel's width of blend on the outline.
                const double d = std::hypot(dx, dy);
                const double cover = std::clamp(cap.radius + 0.5 - d, 0.0, 1.0);
                target[4 * column + 3] = std::uint8_t(std::lround(cover * 255));
            }
        }
    }
    largestSide = std::max(1, largestSide);
    if (side > largestSide) {
        // Averaged with the colours weighted by their opacity, so no transparent pixel's colour
        // bleeds into the outline.
        cv::cvtColor(square, square, cv::COLOR_RGBA2mRGBA);
        cv::resize(square, square, cv::Size(largestSide, largestSide), 0, 0, cv::INTER_AREA);
        cv::cvtColor(square, square, cv::COLOR_mRGBA2RGBA);
    }
    CapCrop crop;
    crop.width = square.cols;
    crop.height = square.rows;
    crop.rgba.assign(square.datastart, square.dataend);
    return crop;
}

} // namespace dovra::scan
