// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CapSignature.h"
#include "scan/MatView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <vector>

namespace dovra::scan {
namespace {

// The search runs on a copy this large on its long side: a cap at half its usual size is still
// some 30 pixels across there, and the outline is refined on nothing finer than the area.
constexpr double searchSide = 360;

// Where the ground's colours spread wider than this (levels, Euclidean), the borders are not a
// ground at all but the cap itself or a busy scene, and no outline drawn from them is trusted.
constexpr double widestGround = 45;

struct Ground {
    cv::Vec3f colour;
    double spread = 0; // how far most of the ground lies from its colour
};

// The ground seen along the four borders: its median colour, and how far nine in ten of its
// pixels lie from it (wood grain, paper texture, JPEG noise).
Ground groundOf(const cv::Mat& rgb) {
    const int strip = std::max(2, std::min(rgb.cols, rgb.rows) / 40);
    std::vector<cv::Vec3b> border;
    for (int y = 0; y < rgb.rows; ++y) {
        const auto* row = rgb.ptr<cv::Vec3b>(y);
        const bool wholeRow = y < strip || y >= rgb.rows - strip;
        for (int x = 0; x < rgb.cols; ++x) {
            if (wholeRow || x < strip || x >= rgb.cols - strip) {
                border.push_back(row[x]);
            }
        }
    }
    Ground ground;
    std::vector<std::uint8_t> channel(border.size());
    for (int c = 0; c < 3; ++c) {
        std::transform(border.begin(), border.end(), channel.begin(),
                       [c](const cv::Vec3b& p) { return p[c]; });
        auto middle = channel.begin() + std::ptrdiff_t(channel.size() / 2);
        std::nth_element(channel.begin(), middle, channel.end());
        ground.colour[c] = *middle;
    }
    std::vector<float> distances(border.size());
    std::transform(border.begin(), border.end(), distances.begin(), [&](const cv::Vec3b& p) {
        return float(cv::norm(cv::Vec3f(p[0], p[1], p[2]) - ground.colour));
    });
    auto ninth = distances.begin() + std::ptrdiff_t(distances.size() * 9 / 10);
    std::nth_element(distances.begin(), ninth, distances.end());
    ground.spread = *ninth;
    return ground;
}

// What differs from the ground by more than its own texture does.
cv::Mat standingOut(const cv::Mat& rgb, const Ground& ground) {
    const float threshold = float(std::max(20.0, 2.5 * ground.spread));
    cv::Mat mask(rgb.size(), CV_8U);
    for (int y = 0; y < rgb.rows; ++y) {
        const auto* row = rgb.ptr<cv::Vec3b>(y);
        auto* out = mask.ptr<std::uint8_t>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            const cv::Vec3f d = cv::Vec3f(row[x][0], row[x][1], row[x][2]) - ground.colour;
            out[x] = d.dot(d) > threshold * threshold ? 255 : 0;
        }
    }
    // Flecks of grain go, and a cap's print that happens to match the ground stays inside it.
    const cv::Mat round = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(3, 3));
    cv::morphologyEx(mask, mask, cv::MORPH_OPEN, round);
    cv::morphologyEx(mask, mask, cv::MORPH_CLOSE,
                     cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(5, 5)));
    return mask;
}

} // namespace

std::optional<CapCircle> findLoneCap(const ScanImage& photo) {
    if (photo.pixels == nullptr || photo.width < 16 || photo.height < 16 ||
        photo.bytesPerLine < 3 * std::ptrdiff_t(photo.width)) {
        return std::nullopt;
    }
    try {
        const cv::Mat full = matOf(photo);
        const double shrink = std::min(1.0, searchSide / std::max(photo.width, photo.height));
        cv::Mat small = full;
        if (shrink < 1) {
            cv::resize(full, small, cv::Size(), shrink, shrink, cv::INTER_AREA);
        }
        const Ground ground = groundOf(small);
        if (ground.spread > widestGround) {
            return std::nullopt;
        }
        const cv::Mat mask = standingOut(small, ground);
        std::vector<std::vector<cv::Point>> contours;
        cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
        const auto largest =
            std::max_element(contours.begin(), contours.end(), [](const auto& a, const auto& b) {
                return cv::contourArea(a) < cv::contourArea(b);
            });
        if (largest == contours.end() ||
            cv::contourArea(*largest) < 0.005 * small.cols * small.rows) {
            return std::nullopt;
        }
        // The filled outline rather than the mask: rings of the print in the ground's colour
        // belong to the cap all the same.
        cv::Mat filled(mask.size(), CV_8U, cv::Scalar(0));
        cv::drawContours(filled, contours, int(largest - contours.begin()), cv::Scalar(255),
                         cv::FILLED);
        const cv::Moments moments = cv::moments(filled, true);
        // Pixel centres lie half a pixel into the copy; back on the photo they lie half a pixel
        // into it too.
        const double x = (moments.m10 / moments.m00 + 0.5) / shrink - 0.5;
        const double y = (moments.m01 / moments.m00 + 0.5) / shrink - 0.5;
        const double radius = std::sqrt(moments.m00 / std::numbers::pi) / shrink;
        return CapCircle{x, y, radius};
    } catch (const std::exception&) { // cv::Exception, std::bad_alloc
        return std::nullopt;
    }
}

} // namespace dovra::scan
