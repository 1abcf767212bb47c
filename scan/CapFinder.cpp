// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CapFinder.h"

#include "scan/CentreVotes.h"
#include "scan/CircleFit.h"
#include "scan/MatView.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <opencv2/imgproc.hpp>

namespace dovra::scan {
namespace {

using detail::OutlineFit;

// The caps are looked for on a copy this large on its long side: a cap of a full tray is some
// 50 pixels across its radius there, enough to tell its outline from print and shadow, and
// the search takes a small part of what it would on the scan.
constexpr int searchSide = 1200;
// A circle whose outline shows on fewer rays than this is not a cap's.
constexpr double leastSupport = 0.4;
// Nor, where a cap is looked for across from its neighbour, one that shows on fewer than this.
constexpr double rowSupport = 0.3;
// A cap's top is flat out to some five sixths of its radius, where it bends into the skirt: the
// outline around that bend is looked for about a fifth further out, and at least this much.
constexpr double rimRatio = 1.2;
constexpr double rimLeast = 1.12;
// A circle that far around another, on the same centre, with sharp edges on this share of its
// rays is the cap's outline around the bend, however few of them are the strongest nearby: the
// walls and touching neighbours of a cap hide more of its outline than of the bend, while around
// a cap's outline nothing round shares its centre.
constexpr double rimCoverage = 0.5;

// The radius most circles share, within a tenth, and how many share it (weighed by their
// support); none of the radii in `other`. The tray's caps, rather than rings printed on them or
// the odd circle in the tray's pattern.
std::pair<double, double> commonRadius(const std::vector<OutlineFit>& fits,
                                       const std::vector<double>& other = {}) {
    const auto near = [](double a, double b) { return std::abs(std::log(a / b)) < 0.1; };
    double best = 0;
    double bestWeight = 0;
    for (const OutlineFit& fit : fits) {
        if (std::any_of(other.begin(), other.end(),
                        [&](double r) { return near(r, fit.circle.radius); })) {
            continue;
        }
        double weight = 0;
        for (const OutlineFit& each : fits) {
            weight += near(each.circle.radius, fit.circle.radius) ? each.support : 0;
        }
        if (weight > bestWeight) {
            bestWeight = weight;
            best = fit.circle.radius;
        }
    }
    std::vector<double> shared;
    for (const OutlineFit& fit : fits) {
        if (best > 0 && near(fit.circle.radius, best)) {
            shared.push_back(fit.circle.radius);
        }
    }
    if (shared.empty()) {
        return {0, 0};
    }
    std::nth_element(shared.begin(), shared.begin() + std::ptrdiff_t(shared.size() / 2),
                     shared.end());
    return {shared[shared.size() / 2], bestWeight};
}

double distance(const CapCircle& a, const CapCircle& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// A cap's outline encloses the rings printed on it and the bend of its top into the skirt:
// of two circles one inside the other, only the outer one can be a cap's, unless it is much
// less complete (where the cap sits in a compartment of the tray, a circle touching its walls).
void dropEnclosed(std::vector<OutlineFit>& fits) {
    std::vector<bool> enclosed(fits.size(), false);
    for (std::size_t i = 0; i < fits.size(); ++i) {
        const CapCircle& inner = fits[i].circle;
        enclosed[i] = std::any_of(fits.begin(), fits.end(), [&](const OutlineFit& other) {
            // Around the same centre the outer one wins even when the neighbours touching it
            // and their shadows hide more of it than of the bend of its top.
            const bool concentric = distance(inner, other.circle) < 0.05 * other.circle.radius;
            return other.circle.radius > 1.05 * inner.radius &&
                   other.support >= (concentric ? 0.55 : 0.85) * fits[i].support &&
                   distance(inner, other.circle) + inner.radius <= 1.02 * other.circle.radius;
        });
    }
    std::size_t i = 0;
    std::erase_if(fits, [&](const OutlineFit&) { return enclosed[i++]; });
}

// One circle per cap: of overlapping ones the best supported. Touching caps lie a sum of radii
// apart; the same cap found twice much nearer.
std::vector<OutlineFit> oneEach(std::vector<OutlineFit> fits) {
    std::sort(fits.begin(), fits.end(),
              [](const OutlineFit& a, const OutlineFit& b) { return a.support > b.support; });
    std::vector<OutlineFit> kept;
    for (const OutlineFit& fit : fits) {
        const bool overlaps = std::any_of(kept.begin(), kept.end(), [&](const OutlineFit& other) {
            return distance(fit.circle, other.circle) <
                   0.8 * (fit.circle.radius + other.circle.radius);
        });
        if (!overlaps) {
            kept.push_back(fit);
        }
    }
    return kept;
}

// The radius the caps on this image may have: circles found over a wide range of radii, those
// inside others dropped, and of the rest the radius most share, and the one shared by the next
// most where they are many too. None when there are no circles.
std::vector<double> capRadii(const cv::Mat& rgb) {
    const int longSide = std::max(rgb.cols, rgb.rows);
    // Caps of 26 to 32 mm on a tray that fills the scan are about a twentieth of its long side
    // across their radius; the range leaves room for trays of fewer caps and for wide margins.
    const double lowest = std::max(4.0, longSide / 60.0);
    const double highest = longSide / 8.0;
    if (highest < lowest * 1.5) {
        return {};
    }
    const double threshold = detail::edgeThreshold(rgb);
    const cv::Mat straight = detail::straightEdges(rgb, lowest / 2, threshold);
    std::vector<OutlineFit> fits;
    for (const detail::Centre& centre :
         detail::votedCentres(rgb, lowest, highest, threshold, 300)) {
        for (const double radius : detail::ringRadii(rgb, centre.at, lowest, highest, 5)) {
            const OutlineFit fit = detail::fitOutline(rgb, {centre.at.x, centre.at.y, radius}, 0.15,
                                                      threshold, 1, 0, straight);
            if (fit.support >= leastSupport) {
                fits.push_back(fit);
            }
        }
    }
    dropEnclosed(fits);
    // The size is taken from the clearest outlines alone where there are enough of them: a
    // circle touching the four walls of an empty compartment shows on half its rays or so.
    std::vector<OutlineFit> clear;
    std::copy_if(fits.begin(), fits.end(), std::back_inserter(clear),
                 [](const OutlineFit& fit) { return fit.support >= 0.7; });
    const std::vector<OutlineFit>& counted = clear.size() >= 3 ? clear : fits;
    const auto [first, weight] = commonRadius(counted);
    if (first <= 0) {
        return {};
    }
    const auto [second, secondWeight] = commonRadius(counted, {first});
    if (second > 0 && secondWeight >= 0.3 * weight) {
        return {first, second};
    }
    return {first};
}

// Adds the outlines around each of the points, for caps of about the radius given.
void fitAround(const cv::Mat& rgb, const std::vector<cv::Point2d>& points, double radius,
               double threshold, const cv::Mat& straight, double least,
               std::vector<OutlineFit>& fits) {
    for (const cv::Point2d& at : points) {
        // The point may lie a few pixels off the centre, so the outline is looked for within a
        // wide band around the radius.
        const OutlineFit fit =
            detail::fitOutline(rgb, {at.x, at.y, radius}, 0.3, threshold, 1, 0, straight, true);
        if (fit.support >= least) {
            fits.push_back(fit);
        }
        // The edge found may be a ring printed on the cap or the bend of its top into the
        // skirt: circles around it on the same centre are looked for too, out to the outline
        // (twice: from a ring to the bend, from the bend to the outline). An outline that shows
        // on enough rays is as clear as the bend inside it, which tells that a cap lies there.
        OutlineFit inner = fit;
        for (int ring = 0; ring < 2; ++ring) {
            OutlineFit rim = detail::fitOutline(
                rgb, {inner.circle.x, inner.circle.y, rimRatio * inner.circle.radius}, 0.15,
                threshold, 1, rimLeast * inner.circle.radius, straight, true);
            if (distance(rim.circle, inner.circle) > 0.05 * rim.circle.radius) {
                break;
            }
            if (rim.coverage >= rimCoverage &&
                rim.circle.radius >= rimLeast * inner.circle.radius) {
                rim.support = std::max(rim.support, inner.support);
            } else if (rim.support < least) {
                break;
            }
            if (rim.support >= least) {
                fits.push_back(rim);
            }
            inner = rim;
        }
    }
}

// The caps among the circles fitted: of about the radius given, one circle each.
std::vector<OutlineFit> chosen(std::vector<OutlineFit> fits, double radius) {
    std::erase_if(fits, [&](const OutlineFit& fit) {
        return fit.circle.radius < 0.86 * radius || fit.circle.radius > 1.2 * radius;
    });
    dropEnclosed(fits);
    return oneEach(std::move(fits));
}

// For each cap and each neighbour beside it, the point as far on the cap's other side, where
// no cap has been found yet.
std::vector<cv::Point2d> across(const std::vector<OutlineFit>& fits, cv::Size size) {
    std::vector<CapCircle> caps;
    for (const OutlineFit& fit : fits) {
        caps.push_back(fit.circle);
    }
    std::vector<cv::Point2d> points;
    for (const CapCircle& cap : caps) {
        for (const CapCircle& neighbour : caps) {
            const double apart = distance(cap, neighbour);
            if (apart == 0 || apart > 2.8 * cap.radius) {
                continue;
            }
            const CapCircle there{2 * cap.x - neighbour.x, 2 * cap.y - neighbour.y, cap.radius};
            const bool taken = std::any_of(caps.begin(), caps.end(), [&](const CapCircle& other) {
                return distance(there, other) < 1.2 * other.radius;
            });
            const bool repeated = std::any_of(points.begin(), points.end(), [&](cv::Point2d p) {
                return std::hypot(p.x - there.x, p.y - there.y) < 0.3 * cap.radius;
            });
            if (!taken && !repeated && there.x >= 0 && there.y >= 0 && there.x < size.width &&
                there.y < size.height) {
                points.emplace_back(there.x, there.y);
            }
        }
    }
    return points;
}

// The caps of about the radius given (on `small`), from the centres voted for on `coarse`.
std::vector<OutlineFit> capsOfSize(const cv::Mat& coarse, const cv::Mat& small,
                                   double coarseRadius) {
    const std::vector<detail::Centre> centres = detail::votedCentres(
        coarse, 0.75 * coarseRadius, 1.3 * coarseRadius, detail::edgeThreshold(coarse), 1000);
    // Each fitted on the copy of search size, where the outline is sharper.
    const double radius = 2 * coarseRadius;
    const double threshold = detail::edgeThreshold(small);
    std::vector<cv::Point2d> starts;
    for (const detail::Centre& centre : centres) {
        starts.push_back(centre.at * 2 + cv::Point2d(0.5, 0.5));
    }
    // The tray's walls are no cap's outline, even where they pass close to one.
    const cv::Mat straight = detail::straightEdges(small, radius / 3, threshold);
    std::vector<OutlineFit> fits;
    std::vector<OutlineFit> caps;
    // Caps lie in rows on a tray: where a cap's outline drowned among the print and the tray's
    // walls, the place across from a neighbour of a cap found is looked at once more.
    for (int round = 0; round < 3 && !starts.empty(); ++round) {
        // Where the rows say a cap lies, a fainter outline is taken for its: a cap barely
        // darker than the tray shows on fewer rays than one that stands out.
        fitAround(small, starts, radius, threshold, straight,
                  round == 0 ? leastSupport : rowSupport, fits);
        caps = chosen(fits, radius);
        starts = across(caps, small.size());
    }
    return caps;
}

double supportOf(const std::vector<OutlineFit>& fits) {
    double sum = 0;
    for (const OutlineFit& fit : fits) {
        sum += fit.support;
    }
    return sum;
}

std::vector<CapCircle> search(const ScanImage& scan) {
    const cv::Mat full = matOf(scan);
    const double scale = std::min(1.0, double(searchSide) / std::max(scan.width, scan.height));
    cv::Mat small = full;
    if (scale < 1) {
        cv::resize(full, small, cv::Size(), scale, scale, cv::INTER_AREA);
    }
    // The size first, then every cap of about that size, on a copy of half the size, where the
    // wide range of radii costs a quarter and the teeth of the crimp are smoothed away: on the
    // copy of search size they tilt the edge by up to a sixth of a right angle, scattering its
    // votes in a ring around the centre.
    cv::Mat coarse;
    cv::resize(small, coarse, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    // Where two sizes are about as common (the caps, and rings printed on them or the tray's
    // compartments), both are tried, and the caps kept whose outlines show best in all.
    std::vector<OutlineFit> best;
    for (const double coarseRadius : capRadii(coarse)) {
        std::vector<OutlineFit> found = capsOfSize(coarse, small, coarseRadius);
        if (supportOf(found) > supportOf(best)) {
            best = std::move(found);
        }
    }
    std::vector<CapCircle> caps;
    for (const OutlineFit& fit : best) {
        caps.push_back(fit.circle);
    }
    // Back to the scan's pixels (a pixel of the copy covers 1 / scale of the scan's), and the
    // outline fitted once more there, where it is sharper.
    const double fullThreshold = detail::edgeThreshold(full);
    for (CapCircle& cap : caps) {
        const CapCircle guess{(cap.x + 0.5) / scale - 0.5, (cap.y + 0.5) / scale - 0.5,
                              cap.radius / scale};
        cap = guess;
        if (scale < 1) {
            const OutlineFit fit =
                detail::fitOutline(full, guess, 0.05, fullThreshold, std::max(1.0, 0.5 / scale));
            if (fit.support >= leastSupport && distance(fit.circle, guess) < 0.05 * guess.radius &&
                std::abs(fit.circle.radius - guess.radius) < 0.05 * guess.radius) {
                cap = fit.circle;
            }
        }
    }
    return caps;
}

} // namespace

std::vector<CapCircle> findCaps(const ScanImage& scan) {
    if (matOf(scan).empty()) {
        return {};
    }
    try {
        std::vector<CapCircle> caps = search(scan);
        sortInReadingOrder(caps);
        return caps;
    } catch (const cv::Exception&) {
        return {};
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace dovra::scan
