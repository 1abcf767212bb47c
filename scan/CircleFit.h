// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <opencv2/core.hpp>
#include <vector>

namespace dovra::scan::detail {

// Fitting a circle to the edge that runs around a point, seen along rays from it. Works on an
// 8-bit RGB image of any size (the scan itself or a smaller copy of it).
struct OutlineFit {
    CapCircle circle;
    double support = 0; // the share of rays that cross an edge where the circle runs
    // The share of rays with a sharp edge on the circle, strongest nearby or not: an outline
    // that neighbours and walls crowd still shows here.
    double coverage = 0;
};

// How much two pixels two apart must differ in colour (Euclidean, in levels) to count as an
// edge rather than grain: a few times what they differ by across the image as a whole.
double edgeThreshold(const cv::Mat& rgb);

// The radii between `lowest` and `highest` at which the colour changes all around `centre`,
// strongest first: where a cap's outline and the rings printed on it might lie.
std::vector<double> ringRadii(const cv::Mat& rgb, cv::Point2d centre, double lowest, double highest,
                              int most);

// The circle that the most edges on rays from the centre of `guess` lie on, within `window` (a
// share of its radius) of it. `spread` is how far apart (in pixels) the colours compared across an
// edge lie: 1 on a small copy, more on the scan itself, whose edges are blurred over more pixels.
// Only circles larger than `largerThan` count: to look for an outline around one already found.
// Edges where `ignored` (8-bit, the image's size, when not empty) is set do not count for the
// fit, nor for its support when `ignoredInSupport`.
OutlineFit fitOutline(const cv::Mat& rgb, const CapCircle& guess, double window, double threshold,
                      double spread = 1, double largerThan = 0, const cv::Mat& ignored = {},
                      bool ignoredInSupport = false);

} // namespace dovra::scan::detail
