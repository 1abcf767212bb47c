// SPDX-License-Identifier: GPL-3.0-or-later
// How many of the caps on generated trays findCaps finds, and how exactly: per tray every cap's
// centre within a tenth of its radius and its radius within a tenth, at least 98 % of the caps
// found, at most one outline that is no cap's. Small scans (150 dpi) keep each tray to a second
// or so; the figures are printed for every tray.
#include "TrayGenerator.h"
#include "scan/CapFinder.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <ostream>
#include <string>
#include <vector>

namespace dovra::scan {
namespace {

using generated::CapColours;
using generated::Ground;
using generated::TraySetup;

constexpr double tolerance = 0.10; // of the true radius, for the centre and for the radius
constexpr double leastFound = 0.98;
constexpr int mostFalse = 1;

// What differs from a flatbed scan of mixed caps on grey, lying apart.
enum Condition : unsigned {
    Grid = 1,     // the walls of the tray's compartments
    Shadows = 2,  // each cap's shadow to one side
    Touching = 4, // compartments no wider than the caps
    TwoSizes = 8, // 26 and 29 mm caps side by side
    WhiteOnWhite = 16,
    BlackOnBlack = 32,
};

struct Case {
    const char* name;
    std::uint32_t seed; // of the generator
    unsigned conditions;
    Ground ground = Ground::Grey;
    double photoTilt = 0; // a phone photo, the tray off square by up to this many degrees
    int jpegQuality = 0;  // 0: the image as drawn
};

const Case cases[] = {
    {"mixed colours on grey", 1, 0},
    {"mixed colours on blue", 2, 0, Ground::Blue},
    {"mixed colours on wood", 3, 0, Ground::Wood},
    {"white caps on white", 4, WhiteOnWhite},
    {"black caps on black", 5, BlackOnBlack},
    {"caps touching", 6, Touching},
    {"white caps touching on white", 7, Touching | WhiteOnWhite},
    {"grid lines of the tray", 8, Grid},
    {"grid lines on black", 9, Grid, Ground::Black},
    {"shadows", 10, Shadows},
    {"shadows on white, white caps", 11, Shadows | WhiteOnWhite},
    {"26 and 29 mm side by side", 12, TwoSizes},
    {"26 and 29 mm touching, grid", 13, TwoSizes | Touching | Grid},
    {"JPEG quality 70", 14, Shadows, Ground::Grey, 0, 70},
    {"phone photo 5 degrees", 15, 0, Ground::Grey, 5, 70},
    {"phone photo 10 degrees", 16, 0, Ground::Grey, 10, 70},
    {"phone photo 10 degrees, shadows, grid", 17, Shadows | Grid, Ground::Grey, 10, 70},
    {"phone photo, white on white", 18, WhiteOnWhite | Shadows, Ground::Grey, 8, 70},
    {"everything at once", 19, TwoSizes | Touching | Grid | Shadows, Ground::Wood, 10, 70},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

TraySetup setupOf(const Case& c) {
    TraySetup setup;
    setup.seed = c.seed;
    setup.ground = c.ground;
    if (c.conditions & WhiteOnWhite) {
        setup.ground = Ground::White;
        setup.colours = CapColours::White;
    }
    if (c.conditions & BlackOnBlack) {
        setup.ground = Ground::Black;
        setup.colours = CapColours::Black;
    }
    setup.gridLines = c.conditions & Grid;
    setup.shadows = c.conditions & Shadows;
    setup.touching = c.conditions & Touching;
    setup.mixedSizes = c.conditions & TwoSizes;
    setup.photoTiltDegrees = c.photoTilt;
    return setup;
}

cv::Mat throughJpeg(const cv::Mat& rgb, int quality) {
    cv::Mat bgr;
    cv::cvtColor(rgb, bgr, cv::COLOR_RGB2BGR);
    std::vector<std::uint8_t> bytes;
    cv::imencode(".jpg", bgr, bytes, {cv::IMWRITE_JPEG_QUALITY, quality});
    cv::cvtColor(cv::imdecode(bytes, cv::IMREAD_COLOR), bgr, cv::COLOR_BGR2RGB);
    return bgr;
}

struct Figures {
    int found = 0;          // true caps matched within the tolerances
    int falses = 0;         // outlines matching no cap
    double worstCentre = 0; // of the matched caps, in radii
    double worstRadius = 0;
};

bool matches(const CapCircle& truth, const CapCircle& found) {
    return std::hypot(found.x - truth.x, found.y - truth.y) <= tolerance * truth.radius &&
           std::abs(found.radius - truth.radius) <= tolerance * truth.radius;
}

Figures compare(const std::vector<CapCircle>& truths, const std::vector<CapCircle>& found) {
    Figures figures;
    std::vector<bool> used(found.size(), false);
    for (const CapCircle& truth : truths) {
        for (std::size_t i = 0; i < found.size(); ++i) {
            if (!used[i] && matches(truth, found[i])) {
                used[i] = true;
                ++figures.found;
                figures.worstCentre =
                    std::max(figures.worstCentre,
                             std::hypot(found[i].x - truth.x, found[i].y - truth.y) / truth.radius);
                figures.worstRadius = std::max(
                    figures.worstRadius, std::abs(found[i].radius - truth.radius) / truth.radius);
                break;
            }
        }
    }
    figures.falses = int(std::count(used.begin(), used.end(), false));
    return figures;
}

class CapFinderQuality : public testing::TestWithParam<Case> {};

TEST_P(CapFinderQuality, FindsTheCapsWithinTheTolerances) {
    const Case& c = GetParam();
    generated::GeneratedTray tray = generated::generateTray(setupOf(c));
    if (c.jpegQuality > 0) {
        tray.rgb = throughJpeg(tray.rgb, c.jpegQuality);
    }
    const std::vector<CapCircle> found = findCaps(generated::viewOf(tray.rgb));
    const Figures figures = compare(tray.caps, found);
    const int total = int(tray.caps.size());
    std::printf("%-40s %dx%d: %d of %d found (%.1f %%), %d false; worst centre %.3f r, "
                "worst radius %.3f r\n",
                c.name, tray.rgb.cols, tray.rgb.rows, figures.found, total,
                100.0 * figures.found / total, figures.falses, figures.worstCentre,
                figures.worstRadius);
    EXPECT_GE(figures.found, leastFound * total - 1e-9);
    EXPECT_LE(figures.falses, mostFalse);
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* at = info.param.name; *at; ++at) {
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(GeneratedTrays, CapFinderQuality, testing::ValuesIn(cases), caseName);

} // namespace
} // namespace dovra::scan
