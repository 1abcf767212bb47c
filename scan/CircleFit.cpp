// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CircleFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace dovra::scan::detail {
namespace {

constexpr int rays = 96;

cv::Vec3f sample(const cv::Mat& rgb, double x, double y) {
    x = std::clamp(x, 0.0, rgb.cols - 1.001);
    y = std::clamp(y, 0.0, rgb.rows - 1.001);
    const int x0 = int(x);
    const int y0 = int(y);
    const int x1 = std::min(x0 + 1, rgb.cols - 1);
    const int y1 = std::min(y0 + 1, rgb.rows - 1);
    const float fx = float(x - x0);
    const float fy = float(y - y0);
    const cv::Vec3b* upper = rgb.ptr<cv::Vec3b>(y0);
    const cv::Vec3b* lower = rgb.ptr<cv::Vec3b>(y1);
    const cv::Vec3f top = cv::Vec3f(upper[x0]) * (1 - fx) + cv::Vec3f(upper[x1]) * fx;
    const cv::Vec3f bottom = cv::Vec3f(lower[x0]) * (1 - fx) + cv::Vec3f(lower[x1]) * fx;
    return top * (1 - fy) + bottom * fy;
}

// How sharply the colour changes along one ray from `from` to `to` (radii), every half
// `spread`: the colour difference of the points `spread` further out and `spread` further in.
void edgeProfile(const cv::Mat& rgb, cv::Point2d centre, double angle, double from, double to,
                 double spread, std::vector<float>& profile) {
    const double step = spread / 2;
    const cv::Point2d direction(std::cos(angle), std::sin(angle));
    const int count = std::max(1, int((to - from) / step) + 1);
    const int pad = 2;
    std::vector<cv::Vec3f> colours(std::size_t(count + 2 * pad));
    for (int i = 0; i < int(colours.size()); ++i) {
        const cv::Point2d at = centre + direction * (from + (i - pad) * step);
        colours[std::size_t(i)] = sample(rgb, at.x, at.y);
    }
    profile.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        profile[std::size_t(i)] =
            float(cv::norm(colours[std::size_t(i + 2 * pad)] - colours[std::size_t(i)]));
    }
}

// A circle through the points by least squares (Kåsa): exact for points on a circle, and
// needing no start.
bool circleThrough(const std::vector<cv::Point2d>& points, CapCircle& circle) {
    if (points.size() < 5) {
        return false;
    }
    cv::Point2d mean(0, 0);
    for (const cv::Point2d& p : points) {
        mean += p;
    }
    mean /= double(points.size());
    double suu = 0, suv = 0, svv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
    for (const cv::Point2d& p : points) {
        const double u = p.x - mean.x;
        const double v = p.y - mean.y;
        suu += u * u;
        suv += u * v;
        svv += v * v;
        suuu += u * u * u;
        svvv += v * v * v;
        suvv += u * v * v;
        svuu += v * u * u;
    }
    const double det = suu * svv - suv * suv;
    if (std::abs(det) < 1e-9) {
        return false;
    }
    const double bu = (suuu + suvv) / 2;
    const double bv = (svvv + svuu) / 2;
    const double uc = (bu * svv - bv * suv) / det;
    const double vc = (suu * bv - suv * bu) / det;
    circle.x = mean.x + uc;
    circle.y = mean.y + vc;
    circle.radius = std::sqrt(uc * uc + vc * vc + (suu + svv) / double(points.size()));
    return std::isfinite(circle.radius);
}

} // namespace

double edgeThreshold(const cv::Mat& rgb) {
    std::vector<float> differences;
    const int every = std::max(1, int(std::sqrt(double(rgb.total()) / 40000)));
    for (int y = 0; y < rgb.rows; y += every) {
        const cv::Vec3b* row = rgb.ptr<cv::Vec3b>(y);
        for (int x = 2; x < rgb.cols; x += every) {
            differences.push_back(float(cv::norm(cv::Vec3f(row[x]) - cv::Vec3f(row[x - 2]))));
        }
    }
    if (differences.empty()) {
        return 12;
    }
    auto middle = differences.begin() + std::ptrdiff_t(differences.size() / 2);
    std::nth_element(differences.begin(), middle, differences.end());
    return std::max(12.0, 4.0 * *middle);
}

std::vector<double> ringRadii(const cv::Mat& rgb, cv::Point2d centre, double lowest, double highest,
                              int most) {
    std::vector<float> energy, profile;
    for (int ray = 0; ray < rays; ray += 2) {
        edgeProfile(rgb, centre, 2 * std::numbers::pi * ray / rays, lowest, highest, 1, profile);
        energy.resize(profile.size(), 0);
        for (std::size_t i = 0; i < profile.size(); ++i) {
            energy[i] += profile[i];
        }
    }
    // Peaks at least two pixels apart, as a blurred edge spreads over that much.
    const double step = 0.5;
    const int apart = 4;
    std::vector<std::pair<float, double>> peaks;
    for (int i = 0; i < int(energy.size()); ++i) {
        bool peak = true;
        for (int j = std::max(0, i - apart); j <= std::min(int(energy.size()) - 1, i + apart);
             ++j) {
            if (energy[std::size_t(j)] > energy[std::size_t(i)] ||
                (energy[std::size_t(j)] == energy[std::size_t(i)] && j < i)) {
                peak = false;
                break;
            }
        }
        if (peak) {
            peaks.emplace_back(energy[std::size_t(i)], lowest + i * step);
        }
    }
    std::sort(peaks.begin(), peaks.end(), [](const auto& a, const auto& b) { return a > b; });
    std::vector<double> radii;
    for (const auto& [strength, radius] : peaks) {
        if (int(radii.size()) == most || strength < 0.3 * peaks.front().first) {
            break;
        }
        radii.push_back(radius);
    }
    return radii;
}

namespace {

struct EdgePoint {
    cv::Point2d at;
    float strength;
    int ray;
};

bool circleThroughThree(cv::Point2d a, cv::Point2d b, cv::Point2d c, CapCircle& circle) {
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    if (std::abs(d) < 1e-9) {
        return false;
    }
    const double aa = a.dot(a);
    const double bb = b.dot(b);
    const double cc = c.dot(c);
    circle.x = (aa * (b.y - c.y) + bb * (c.y - a.y) + cc * (a.y - b.y)) / d;
    circle.y = (aa * (c.x - b.x) + bb * (a.x - c.x) + cc * (b.x - a.x)) / d;
    circle.radius = std::hypot(a.x - circle.x, a.y - circle.y);
    return true;
}

// Per ray the strongest edge point near the circle, and how many rays have one (the strength
// only telling apart circles found on as many).
double gathered(const std::vector<EdgePoint>& points, const CapCircle& circle, double tolerance,
                std::vector<const EdgePoint*>& best) {
    std::fill(best.begin(), best.end(), nullptr);
    for (const EdgePoint& p : points) {
        const double off =
            std::abs(std::hypot(p.at.x - circle.x, p.at.y - circle.y) - circle.radius);
        if (off <= tolerance &&
            (!best[std::size_t(p.ray)] || best[std::size_t(p.ray)]->strength < p.strength)) {
            best[std::size_t(p.ray)] = &p;
        }
    }
    // Rays count, not strength: a faint outline all around is a cap's rather than the strong
    // edges of its print on part of a circle.
    double sum = 0;
    for (const EdgePoint* p : best) {
        sum += p ? 1 + p->strength / 1000 : 0;
    }
    return sum;
}

} // namespace

OutlineFit fitOutline(const cv::Mat& rgb, const CapCircle& guess, double window, double threshold,
                      double spread, double largerThan, const cv::Mat& ignored,
                      bool ignoredInSupport) {
    const double step = spread / 2;
    const double reach = std::max(2 * spread, window * guess.radius);
    const cv::Point2d start(guess.x, guess.y);
    // The edges on each ray: where the colour changes most within its neighbourhood.
    std::vector<EdgePoint> points;
    std::vector<float> profile;
    const double from = std::max(1.0, guess.radius - reach);
    for (int ray = 0; ray < rays; ++ray) {
        const double angle = 2 * std::numbers::pi * ray / rays;
        const cv::Point2d direction(std::cos(angle), std::sin(angle));
        edgeProfile(rgb, start, angle, from, guess.radius + reach, spread, profile);
        for (int i = 1; i + 1 < int(profile.size()); ++i) {
            const double a = profile[std::size_t(i - 1)];
            const double b = profile[std::size_t(i)];
            const double c = profile[std::size_t(i + 1)];
            if (b < threshold || b < a || b <= c) {
                continue;
            }
            // Between samples: the top of the parabola through the peak and its neighbours.
            const double denominator = a - 2 * b + c;
            const double shift = denominator < 0 ? 0.5 * (a - c) / denominator : 0;
            const cv::Point2d at = start + direction * (from + (i + shift) * step);
            // A cap's outline is sharp: the colour changes within a pixel or two. The soft edge
            // of a shadow, or the bend of the top into the skirt, changes over several, so
            // across a wider span it shows a much larger difference than across a narrow one.
            const cv::Point2d wide = direction * (3 * spread);
            if (b < 0.55 * cv::norm(sample(rgb, at.x + wide.x, at.y + wide.y) -
                                    sample(rgb, at.x - wide.x, at.y - wide.y))) {
                continue;
            }
            if (!ignored.empty()) {
                const int x = std::clamp(int(std::lround(at.x)), 0, ignored.cols - 1);
                const int y = std::clamp(int(std::lround(at.y)), 0, ignored.rows - 1);
                if (ignored.at<std::uint8_t>(y, x) != 0) {
                    continue;
                }
            }
            points.push_back({at, float(b), ray});
        }
    }
    OutlineFit fit{guess, 0};
    if (points.size() < 3) {
        return fit;
    }
    // The circle through three of them that the edges of the most rays lie on, its centre within
    // reach of the guess. Print, neighbours and the tray's walls give edges too, but not on one
    // circle all around.
    const double lowest = std::max(largerThan, guess.radius - std::min(reach, 0.25 * guess.radius));
    const double highest = guess.radius + std::min(reach, 0.3 * guess.radius);
    const double onCircle = std::max(spread, 0.03 * guess.radius);
    std::vector<const EdgePoint*> best(rays, nullptr);
    std::minstd_rand random(12345);
    std::uniform_int_distribution<std::size_t> pick(0, points.size() - 1);
    double bestScore = 0;
    CapCircle bestCircle = guess;
    for (int attempt = 0; attempt < 500; ++attempt) {
        const EdgePoint& a = points[pick(random)];
        const EdgePoint& b = points[pick(random)];
        const EdgePoint& c = points[pick(random)];
        // Rays far apart, or the circle is ill determined.
        const auto apart = [](int p, int q) {
            const int d = std::abs(p - q) % rays;
            return std::min(d, rays - d) >= rays / 10;
        };
        CapCircle circle;
        if (!apart(a.ray, b.ray) || !apart(b.ray, c.ray) || !apart(a.ray, c.ray) ||
            !circleThroughThree(a.at, b.at, c.at, circle) || circle.radius < lowest ||
            circle.radius > highest || std::hypot(circle.x - guess.x, circle.y - guess.y) > reach) {
            continue;
        }
        // A cap's outline encloses its print: of two circles as complete, the larger.
        const double score = gathered(points, circle, onCircle, best) * circle.radius;
        if (score > bestScore) {
            bestScore = score;
            bestCircle = circle;
        }
    }
    if (bestScore == 0) {
        return fit;
    }
    // Then by least squares through the points near it, twice, as they shift with it.
    fit.circle = bestCircle;
    std::vector<cv::Point2d> close;
    for (int round = 0; round < 2; ++round) {
        gathered(points, fit.circle, onCircle, best);
        close.clear();
        for (const EdgePoint* p : best) {
            if (p) {
                close.push_back(p->at);
            }
        }
        CapCircle next;
        if (!circleThrough(close, next)) {
            break;
        }
        fit.circle = next;
    }
    gathered(points, fit.circle, onCircle, best);
    fit.coverage = double(std::count_if(best.begin(), best.end(),
                                        [](const EdgePoint* p) { return p != nullptr; })) /
                   rays;
    // The support of the final circle: rays on which the strongest edge near it lies on it and
    // crosses it square, as a cap's outline does all around. A circle drawn at random through
    // a busy picture meets edges too, but seldom the strongest, and at all angles.
    const double tolerance = std::max(spread, 0.04 * fit.circle.radius);
    const double near = std::max(3 * spread, 0.12 * fit.circle.radius);
    const cv::Point2d centre(fit.circle.x, fit.circle.y);
    int supported = 0;
    for (int ray = 0; ray < rays; ++ray) {
        const double angle = 2 * std::numbers::pi * ray / rays;
        const double inner = std::max(0.0, fit.circle.radius - near);
        edgeProfile(rgb, centre, angle, inner, fit.circle.radius + near, spread, profile);
        const auto strongest = std::max_element(profile.begin(), profile.end());
        const double radius = inner + double(strongest - profile.begin()) * step;
        if (*strongest < threshold || std::abs(radius - fit.circle.radius) > tolerance) {
            continue;
        }
        const cv::Point2d direction(std::cos(angle), std::sin(angle));
        const cv::Point2d across(-direction.y, direction.x);
        const cv::Point2d at = centre + direction * radius;
        const cv::Point2d a = at + across * spread;
        const cv::Point2d b = at - across * spread;
        if (cv::norm(sample(rgb, a.x, a.y) - sample(rgb, b.x, b.y)) > 2 * *strongest) {
            continue;
        }
        // Nor a wall of the tray, which a circle taking in a cap and the wall beside it would
        // otherwise count as its outline.
        if (ignoredInSupport && !ignored.empty()) {
            const int x = std::clamp(int(std::lround(at.x)), 0, ignored.cols - 1);
            const int y = std::clamp(int(std::lround(at.y)), 0, ignored.rows - 1);
            if (ignored.at<std::uint8_t>(y, x) != 0) {
                continue;
            }
        }
        ++supported;
    }
    fit.support = double(supported) / rays;
    return fit;
}

} // namespace dovra::scan::detail
