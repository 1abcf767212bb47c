// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CapFinder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace dovra::scan {
namespace {

// The direction of the rows: of each cap's nearest neighbour that lies more beside it than
// above or below, the median angle. 0 for a tray lying square.
double rowAngle(const std::vector<CapCircle>& caps) {
    std::vector<double> angles;
    for (const CapCircle& cap : caps) {
        double nearest = 0;
        double angle = 0;
        for (const CapCircle& other : caps) {
            const double dx = other.x - cap.x;
            const double dy = other.y - cap.y;
            if (dx <= 0 || std::abs(dy) > dx) { // right of it, within 45°
                continue;
            }
            const double d = std::hypot(dx, dy);
            if (nearest == 0 || d < nearest) {
                nearest = d;
                angle = std::atan2(dy, dx);
            }
        }
        if (nearest > 0 && nearest < 3 * (cap.radius > 0 ? cap.radius : nearest)) {
            angles.push_back(angle);
        }
    }
    if (angles.empty()) {
        return 0;
    }
    std::nth_element(angles.begin(), angles.begin() + std::ptrdiff_t(angles.size() / 2),
                     angles.end());
    return std::clamp(angles[angles.size() / 2], -std::numbers::pi / 8, std::numbers::pi / 8);
}

double medianRadius(std::vector<CapCircle> caps) {
    std::nth_element(caps.begin(), caps.begin() + std::ptrdiff_t(caps.size() / 2), caps.end(),
                     [](const CapCircle& a, const CapCircle& b) { return a.radius < b.radius; });
    return caps[caps.size() / 2].radius;
}

} // namespace

void sortInReadingOrder(std::vector<CapCircle>& caps) {
    if (caps.size() < 2) {
        return;
    }
    // Heights and places along the row, measured in the rows' own direction.
    const double angle = rowAngle(caps);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    struct Placed {
        CapCircle cap;
        double along;
        double across;
    };
    std::vector<Placed> placed;
    for (const CapCircle& cap : caps) {
        placed.push_back({cap, cap.x * c + cap.y * s, cap.y * c - cap.x * s});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.across < b.across; });
    // A new row starts where the next centre lies more than a radius below the one before.
    const double gap = medianRadius(caps);
    caps.clear();
    for (std::size_t start = 0; start < placed.size();) {
        std::size_t end = start + 1;
        while (end < placed.size() && placed[end].across - placed[end - 1].across <= gap) {
            ++end;
        }
        std::stable_sort(placed.begin() + std::ptrdiff_t(start),
                         placed.begin() + std::ptrdiff_t(end),
                         [](const Placed& a, const Placed& b) { return a.along < b.along; });
        for (std::size_t i = start; i < end; ++i) {
            caps.push_back(placed[i].cap);
        }
        start = end;
    }
}

} // namespace dovra::scan
