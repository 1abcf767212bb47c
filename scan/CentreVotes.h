// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <opencv2/core.hpp>
#include <vector>

namespace dovra::scan::detail {

// Points that many edges face: each edge pixel votes along its gradient, both ways, for every
// distance from `lowest` to `highest`, so a circle of any radius in that range collects the
// votes of its whole outline at its centre. The colour gradient is used, so a red cap on a
// blue tray of the same brightness still has an edge.
struct Centre {
    cv::Point2d at;
    float votes = 0;
};

std::vector<Centre> votedCentres(const cv::Mat& rgb, double lowest, double highest,
                                 double edgeThreshold, int most);

// Where edges run straight for `reach` pixels either way: the walls of the tray's
// compartments and its border rather than a cap's outline, which turns by reach / radius.
cv::Mat straightEdges(const cv::Mat& rgb, double reach, double edgeThreshold);

} // namespace dovra::scan::detail
