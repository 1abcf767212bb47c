// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CentreVotes.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace dovra::scan::detail {
namespace {

// Per pixel the gradient of the channel that changes most there, of the image softened by
// `blur` (a standard deviation in pixels, 0 for none).
void colourGradient(const cv::Mat& rgb, double blur, cv::Mat& dx, cv::Mat& dy, cv::Mat& magnitude) {
    cv::Mat soft = rgb;
    if (blur > 0) {
        cv::GaussianBlur(rgb, soft, cv::Size(), blur);
    }
    cv::Mat channels[3];
    cv::split(soft, channels);
    dx = cv::Mat(rgb.size(), CV_32F, cv::Scalar(0));
    dy = cv::Mat(rgb.size(), CV_32F, cv::Scalar(0));
    magnitude = cv::Mat(rgb.size(), CV_32F, cv::Scalar(0));
    cv::Mat gx, gy;
    for (const cv::Mat& channel : channels) {
        cv::Sobel(channel, gx, CV_32F, 1, 0, 3);
        cv::Sobel(channel, gy, CV_32F, 0, 1, 3);
        for (int y = 0; y < rgb.rows; ++y) {
            const float* cx = gx.ptr<float>(y);
            const float* cy = gy.ptr<float>(y);
            float* ox = dx.ptr<float>(y);
            float* oy = dy.ptr<float>(y);
            float* m = magnitude.ptr<float>(y);
            for (int x = 0; x < rgb.cols; ++x) {
                const float squared = cx[x] * cx[x] + cy[x] * cy[x];
                if (squared > m[x]) {
                    m[x] = squared;
                    ox[x] = cx[x];
                    oy[x] = cy[x];
                }
            }
        }
    }
    cv::sqrt(magnitude, magnitude);
}

// Whether the edge at (x, y), whose gradient points along (ux, uy), is still there, facing the
// same way within a few degrees, `reach` pixels along it in both directions. On a circle of
// radius r it has turned by reach / r radians there.
bool straight(const cv::Mat& magnitude, const cv::Mat& dx, const cv::Mat& dy, int x, int y,
              float ux, float uy, float reach, float strong) {
    for (const float side : {1.0f, -1.0f}) {
        const int ax = int(std::lround(x - side * uy * reach));
        const int ay = int(std::lround(y + side * ux * reach));
        if (ax < 0 || ay < 0 || ax >= magnitude.cols || ay >= magnitude.rows) {
            return false;
        }
        const float m = magnitude.at<float>(ay, ax);
        if (m < strong / 2) {
            return false;
        }
        const float facing = (dx.at<float>(ay, ax) * ux + dy.at<float>(ay, ax) * uy) / m;
        if (std::abs(facing) < 0.995f) { // about 6 degrees
            return false;
        }
    }
    return true;
}

} // namespace

cv::Mat straightEdges(const cv::Mat& rgb, double reach, double edgeThreshold) {
    // Unsoftened, as the outlines are fitted: a thin wall is two edges there.
    cv::Mat dx, dy, magnitude;
    colourGradient(rgb, 0, dx, dy, magnitude);
    const float strong = float(edgeThreshold * 2);
    cv::Mat mask(rgb.size(), CV_8U, cv::Scalar(0));
    for (int y = 0; y < rgb.rows; ++y) {
        const float* m = magnitude.ptr<float>(y);
        for (int x = 0; x < rgb.cols; ++x) {
            if (m[x] >= strong && straight(magnitude, dx, dy, x, y, dx.at<float>(y, x) / m[x],
                                           dy.at<float>(y, x) / m[x], float(reach), strong)) {
                mask.at<std::uint8_t>(y, x) = 255;
            }
        }
    }
    // As wide as the blurred edge.
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    return mask;
}

std::vector<Centre> votedCentres(const cv::Mat& rgb, double lowest, double highest,
                                 double edgeThreshold, int most) {
    // Softened: the teeth of a crimped edge tilt its gradient by up to a sixth of a right angle,
    // which would scatter its votes in a ring around the centre.
    cv::Mat dx, dy, magnitude;
    colourGradient(rgb, 1.0, dx, dy, magnitude);
    // A Sobel step response is four times the step; the threshold is for a difference of two
    // pixels across the edge, which a blurred edge shows about in full.
    const float strong = float(edgeThreshold * 2);
    cv::Mat votes(rgb.size(), CV_32F, cv::Scalar(0));
    const float reachAlong = float(std::max(2.0, lowest / 3));
    const int first = int(std::floor(lowest));
    const int last = int(std::ceil(highest));
    for (int y = 1; y + 1 < rgb.rows; ++y) {
        const float* m = magnitude.ptr<float>(y);
        const float* gx = dx.ptr<float>(y);
        const float* gy = dy.ptr<float>(y);
        for (int x = 1; x + 1 < rgb.cols; ++x) {
            if (m[x] < strong) {
                continue;
            }
            // Only the crest of an edge votes, so a blurred edge counts once.
            const float ux = gx[x] / m[x];
            const float uy = gy[x] / m[x];
            const int sx = std::abs(ux) > 0.38f ? (ux > 0 ? 1 : -1) : 0;
            const int sy = std::abs(uy) > 0.38f ? (uy > 0 ? 1 : -1) : 0;
            if (magnitude.at<float>(y + sy, x + sx) > m[x] ||
                magnitude.at<float>(y - sy, x - sx) >= m[x]) {
                continue;
            }
            // Straight edges (the walls of the tray's compartments, the tray's border) vote in
            // long bands that cross near the caps' centres; a pixel whose edge runs on straight
            // for a third of the smallest radius either way belongs to one and does not vote.
            if (straight(magnitude, dx, dy, x, y, ux, uy, reachAlong, strong)) {
                continue;
            }
            for (const float sign : {1.0f, -1.0f}) {
                for (int r = first; r <= last; ++r) {
                    const int vx = int(std::lround(x + sign * ux * r));
                    const int vy = int(std::lround(y + sign * uy * r));
                    if (vx < 0 || vy < 0 || vx >= rgb.cols || vy >= rgb.rows) {
                        break;
                    }
                    votes.at<float>(vy, vx) += 1;
                }
            }
        }
    }
    // Gathered over a few pixels, as the votes of a real outline scatter a little; scaled so
    // that a point counts the votes that fell near it rather than their density.
    const double gather = std::max(1.5, 0.08 * lowest);
    cv::GaussianBlur(votes, votes, cv::Size(), gather);
    votes *= 2 * 3.14159 * gather * gather;
    // A centre is the most voted point within a fraction of the smallest radius around it.
    const int reach = std::max(1, int(lowest * 0.6));
    cv::Mat largest;
    cv::dilate(votes, largest,
               cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2 * reach + 1, 2 * reach + 1)));
    // A circle of the smallest radius shows a fifth of its outline at least.
    const float enough = float(2 * 3.14159 * lowest * 0.2);
    std::vector<Centre> centres;
    for (int y = 0; y < votes.rows; ++y) {
        const float* v = votes.ptr<float>(y);
        const float* l = largest.ptr<float>(y);
        for (int x = 0; x < votes.cols; ++x) {
            if (v[x] >= enough && v[x] >= l[x]) {
                centres.push_back({{double(x), double(y)}, v[x]});
            }
        }
    }
    std::sort(centres.begin(), centres.end(),
              [](const Centre& a, const Centre& b) { return a.votes > b.votes; });
    if (int(centres.size()) > most) {
        centres.resize(std::size_t(most));
    }
    return centres;
}

} // namespace dovra::scan::detail
