// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>
#include <string>

namespace dovra::scan::generated {
namespace {

// Used to turn dots per inch into pixels per millimetre. At 300 dpi, that is about 11.81 px/mm.
constexpr double millimetresPerInch = 25.4;
constexpr double pageWidth = 210;  // millimetres, A4
constexpr double pageHeight = 297; // millimetres
// Teeth around each skirt. They set the frequency of the outline's scallops and of the fold
// shading.
constexpr int teeth = 21;

using Colour = cv::Vec3f; // R, G, B

// The twelve inks caps and logos are drawn from, as R, G, B.
struct Palette {
    std::array<Colour, 12> colours{{{200, 30, 35},
                                    {30, 60, 170},
                                    {20, 130, 60},
                                    {210, 170, 50},
                                    {190, 190, 196},
                                    {240, 240, 236},
                                    {25, 25, 28},
                                    {240, 210, 40},
                                    {230, 110, 20},
                                    {110, 60, 30},
                                    {20, 140, 150},
                                    {110, 40, 130}}};
};

// Perceived brightness, weighting green most and blue least. It decides between lighter and darker
// variants of walls, crimps and rims.
double luma(const Colour& c) {
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// The return after the switch covers values outside the enumerators, which get the grey ground.
Colour groundColour(Ground ground) {
    switch (ground) {
    case Ground::Grey:
        return {185, 185, 180};
    case Ground::White:
        return {246, 246, 244};
    case Ground::Black:
        return {14, 14, 16};
    case Ground::Blue:
        return {40, 70, 140};
    case Ground::Wood:
        return {150, 110, 70};
    }
    return {185, 185, 180};
}

// Clips each float channel to 0 to 255 and rounds it for the 8-bit image.
cv::Vec3b toPixel(const Colour& c) {
    return {cv::saturate_cast<std::uint8_t>(c[0]), cv::saturate_cast<std::uint8_t>(c[1]),
            cv::saturate_cast<std::uint8_t>(c[2])};
}

// Hermite ease from 0 at `from` to 1 at `to`, clamped outside. Midway gives 0.5.
double smoothstep(double from, double to, double x) {
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The skirt of a crown cork, seen from above, is its base colour darkened (on light caps) or
// caught by the light (on dark ones); its folds shade it tooth by tooth.
Colour crimpColour(const Colour& base, std::mt19937& random) {
    const double l = luma(base);
    // Dark caps get a lighter skirt: base plus 45, plus the same 0 to 19 on every channel.
    if (l < 70) {
        return base + Colour(45, 45, 45) + Colour(1, 1, 1) * float(random() % 20);
    }
    // Very light caps (luma > 200) darken by a fixed 0.8. Others darken by a random factor between
    // 0.65 and 0.8975.
    const float factor = l > 200 ? 0.8f : 0.65f + 0.25f * float(random() % 100) / 100.0f;
    return base * factor;
}

Colour capColour(CapColours colours, std::mt19937& random) {
    switch (colours) {
    case CapColours::White: {
        // White caps are greys from 236 to 249, with blue up to 3 lower. Black caps below are 15
        // to 34, with blue up to 3 higher.
        const float v = 236 + float(random() % 14);
        return {v, v, v - float(random() % 4)};
    }
    case CapColours::Black: {
        const float v = 15 + float(random() % 20);
        return {v, v, v + float(random() % 4)};
    }
    case CapColours::Mixed:
        break;
    }
    // Mixed trays, and the fall-through from the switch, take any of the twelve inks. The static
    // palette is built once on first use.
    static const Palette palette;
    return palette.colours[random() % palette.colours.size()];
}

Colour otherColour(const Colour& base, std::mt19937& random) {
    static const Palette palette;
    // Draws until a palette entry lies more than 80 from base in Euclidean RGB distance. Each call
    // consumes a varying number of random values.
    for (;;) {
        const Colour c = palette.colours[random() % palette.colours.size()];
        if (cv::norm(c - base) > 80) {
            return c;
        }
    }
}

// A brand's mark: a band, rings, a star, letters, in colours other than the cap's, drawn into
// a square of its own with a mask saying where it lies.
void drawLogo(cv::Mat& logo, cv::Mat& mask, double r, const Colour& base, std::mt19937& random) {
    // r is the cap's outer radius. The logo square is the cap's bounding square, so its centre is
    // the cap centre.
    const cv::Point2d centre(logo.cols / 2.0, logo.rows / 2.0);
    // Gives values from 0 to 0.999 in steps of 0.001.
    const auto unit = [&] { return (random() % 1000) / 1000.0; };
    // 2 to 4 shapes, each with its own colour and kind.
    const int shapes = 2 + int(random() % 3);
    // OpenCV's sub-pixel drawing takes coordinates times 16. fixed() turns 10.3 into 165, read as
    // 10.3125.
    const int shift = 4; // drawing with sub-pixel precision
    const auto fixed = [&](cv::Point2d p) {
        return cv::Point(int(std::lround(p.x * (1 << shift))),
                         int(std::lround(p.y * (1 << shift))));
    };
    for (int i = 0; i < shapes; ++i) {
        const cv::Scalar colour(otherColour(base, random));
        // Draws the same shape twice: in colour into logo and at 255 into mask. The mask's
        // anti-aliased values then give how much of each pixel the logo covers.
        const auto both = [&](auto draw) {
            draw(logo, colour);
            draw(mask, cv::Scalar(255));
        };
        switch (random() % 5) {
        case 0: { // a ring around the middle, as many brands have
            // Radius from 0.45 to 0.7 of r. The stroke is 3 % to 8 % of r, but at least 1 pixel.
            const double radius = r * (0.45 + 0.25 * unit());
            const int thickness = std::max(1, int(r * (0.03 + 0.05 * unit())));
            both([&](cv::Mat& m, cv::Scalar c) {
                cv::circle(m, fixed(centre), int(radius * (1 << shift)), c, thickness, cv::LINE_AA,
                           shift);
            });
            break;
        }
        case 1: { // a band across the top
            // Half-height from 12 % to 24 % of r, centred within ±0.3 r of the middle. The band
            // spans the whole square; drawCap's cover trims it to the disc.
            const double half = r * (0.12 + 0.12 * unit());
            const double offset = r * (unit() - 0.5) * 0.6;
            both([&](cv::Mat& m, cv::Scalar c) {
                cv::rectangle(m, cv::Point2d(0, centre.y + offset - half),
                              cv::Point2d(m.cols, centre.y + offset + half), c, cv::FILLED,
                              cv::LINE_AA);
            });
            break;
        }
        case 2: { // a star
            std::vector<cv::Point> star;
            const double outer = r * (0.2 + 0.3 * unit());
            const double turn = unit() * 2 * std::numbers::pi;
            for (int k = 0; k < 10; ++k) {
                const double a = turn + k * std::numbers::pi / 5;
                // Ten vertices alternate between the outer radius and 0.45 of it, at 36° steps,
                // making a five-pointed star.
                const double radius = k % 2 == 0 ? outer : outer * 0.45;
                star.push_back(fixed(centre + cv::Point2d(std::cos(a), std::sin(a)) * radius));
            }
            both([&](cv::Mat& m, cv::Scalar c) {
                cv::fillPoly(m, std::vector<std::vector<cv::Point>>{star}, c, cv::LINE_AA, shift);
            });
            break;
        }
        case 3: { // a dot
            const double radius = r * (0.1 + 0.2 * unit());
            // Offset up to ±0.3 r in each axis from the centre.
            const cv::Point2d at = centre + cv::Point2d(unit() - 0.5, unit() - 0.5) * r * 0.6;
            both([&](cv::Mat& m, cv::Scalar c) {
                cv::circle(m, fixed(at), int(radius * (1 << shift)), c, cv::FILLED, cv::LINE_AA,
                           shift);
            });
            break;
        }
        default: { // the brand's name
            std::string name;
            // The name is 3 to 6 capital letters.
            for (int k = 0, n = 3 + int(random() % 4); k < n; ++k) {
                name += char('A' + random() % 26);
            }
            const int thickness = std::max(1, int(r / 18));
            int baseline = 0;
            const cv::Size size =
                cv::getTextSize(name, cv::FONT_HERSHEY_DUPLEX, 1.0, thickness, &baseline);
            // Text is measured at scale 1, then scaled to 1.1 r wide. Putting the baseline half a
            // height below the centre and starting half a width left of it centres the name on the
            // cap.
            const double scale = r * 1.1 / size.width;
            const cv::Point at(int(centre.x - size.width * scale / 2),
                               int(centre.y + size.height * scale / 2));
            both([&](cv::Mat& m, cv::Scalar c) {
                cv::putText(m, name, at, cv::FONT_HERSHEY_DUPLEX, scale, c, thickness, cv::LINE_AA);
            });
        }
        }
    }
}

struct Light {
    // drawCap places the highlight and brighter side towards this vector, and castShadows moves
    // shadows against it.
    cv::Point2d direction; // where the light comes from, a unit vector
};

// A crown cork at (cx, cy) whose teeth reach out to `outer` pixels: a flat top with a logo and
// a highlight, a fluted skirt, blended into the image with an anti-aliased outline.
void drawCap(cv::Mat& image, double cx, double cy, double outer, const Colour& base,
             const Light& light, std::mt19937& random) {
    // The crimp is drawn first from random. Changing the order of the random draws here changes
    // every cap that follows for a given seed.
    const Colour crimp = crimpColour(base, random);
    // A random tooth phase, so caps do not all show their teeth at the same angle.
    const double phase = (random() % 1000) / 1000.0 * 2 * std::numbers::pi;
    const double toothDepth = 0.03 * outer;
    const double top = 0.83 * outer;
    // The bounding square runs 2 px beyond the teeth on each side. The logo and mask share its
    // origin, so image pixel (px, py) reads logo pixel (px - left, py - upper).
    const int left = int(std::floor(cx - outer - 2));
    const int upper = int(std::floor(cy - outer - 2));
    const int side = int(std::ceil(2 * outer + 4));
    cv::Mat logo(side, side, CV_8UC3, cv::Scalar(0, 0, 0));
    cv::Mat mask(side, side, CV_8U, cv::Scalar(0));
    drawLogo(logo, mask, outer, base, random);
    // The highlight lies 0.35 outer radii towards the light.
    const cv::Point2d spot = light.direction * (0.35 * outer);
    // Highlight strength from 20 to 59 grey levels at its centre.
    const double metallic = 20 + random() % 40;
    // The loops are clipped to the image, so caps partly off the page only draw their visible
    // part.
    for (int py = std::max(0, upper); py < std::min(image.rows, upper + side); ++py) {
        auto* row = image.ptr<cv::Vec3b>(py);
        for (int px = std::max(0, left); px < std::min(image.cols, left + side); ++px) {
            const double dx = px - cx;
            const double dy = py - cy;
            const double d = std::hypot(dx, dy);
            const double angle = std::atan2(dy, dx);
            const double fold = std::cos(teeth * angle + phase);
            // At a fold crest (fold = 1) the edge lies 3 % of outer in. In a trough it reaches
            // outer. Adding 0.5 - d gives a one-pixel anti-aliased edge.
            const double outline = outer - toothDepth * (0.5 + 0.5 * fold);
            const double cover = std::clamp(outline + 0.5 - d, 0.0, 1.0);
            if (cover <= 0) {
                continue;
            }
            // The top bends over into the skirt rather than ending in an edge.
            const double skirt = smoothstep(top - 0.04 * outer, top + 0.04 * outer, d);
            // The mask covers the whole square, skirt included. The (1 - skirt) weight below is
            // what fades the logo out at the edge.
            const float logoCover = mask.at<std::uint8_t>(py - upper, px - left) / 255.0f;
            const cv::Vec3b logoPixel = logo.at<cv::Vec3b>(py - upper, px - left);
            const Colour topColour = base * (1 - logoCover) +
                                     Colour(logoPixel[0], logoPixel[1], logoPixel[2]) * logoCover;
            // Where the teeth bend away from the glass they get less light; a dark cap's sheen
            // outshines that.
            const double rim = luma(base) < 70 ? 0 : 0.35 * smoothstep(0.93, 1.0, d / outer);
            // The crimp brightens on crests and darkens in troughs by up to 18 %.
            const Colour skirtColour = crimp * float((1 + 0.18 * fold) * (1 - rim));
            const double shade =
                1 + 0.1 * (dx * light.direction.x + dy * light.direction.y) / outer;
            const double highlight =
                metallic * (1 - skirt) *
                std::exp(-((dx - spot.x) * (dx - spot.x) + (dy - spot.y) * (dy - spot.y)) /
                         (0.12 * outer * outer));
            // The top and skirt blend through skirt, then get shaded, then get the highlight
            // added.
            const Colour colour =
                (topColour * float(1 - skirt) + skirtColour * float(skirt)) * float(shade) +
                Colour(1, 1, 1) * float(highlight);
            const cv::Vec3b old = row[px];
            // The cap is blended over what is already drawn by cover. Ground, grid and shadows
            // show through the anti-aliased rim.
            row[px] =
                toPixel(Colour(old[0], old[1], old[2]) * float(1 - cover) + colour * float(cover));
        }
    }
}

// Grain of the sensor: each channel of each pixel off by a few levels.
void addNoise(cv::Mat& image, double sigma, std::uint32_t seed) {
    // 4096 Gaussian samples are made once. Each pixel channel then only picks one of them, which
    // is cheaper than sampling the distribution per value.
    std::mt19937 random(seed);
    std::normal_distribution<float> noise(0, float(sigma));
    std::array<float, 4096> table;
    for (float& value : table) {
        value = noise(random);
    }
    // OR-ing in 1 keeps the state non-zero. Xorshift stays at zero forever once there.
    std::uint32_t state = seed | 1;
    for (int y = 0; y < image.rows; ++y) {
        auto* row = image.ptr<std::uint8_t>(y);
        // The image is assumed to be 3 bytes per pixel, treated as one run of cols * 3 channel
        // values per row.
        for (int x = 0; x < image.cols * 3; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Each step is one xorshift (13, 17, 5) round. The state selects the table entry, and
            // the result is clipped to 0 to 255.
            row[x] = cv::saturate_cast<std::uint8_t>(row[x] + table[state % table.size()]);
        }
    }
}

struct Layout {
    // The radii are outer ones, to the teeth tips, in pixels.
    std::vector<CapCircle> outers; // centre and outer radius (tips of the teeth) of each cap
};

// The compartments of the tray, in millimetres: 7 by 10 of them fill an A4 page; trays of
// fewer lie in the middle of it.
struct Compartments {
    // The distance in millimetres between compartment centres across.
    double pitchX;
    double pitchY;
    // The page coordinate, in millimetres, of the grid's left edge.
    double originX;
    double originY;
};

Compartments compartments(const TraySetup& setup) {
    // Touching caps sit at the largest diameter used. Mixed trays' rows reach 29 mm, and others at
    // most 28 mm.
    const double largest = setup.mixedSizes ? 29 : 28;
    Compartments c{};
    // Separate compartments always use the full A4 7×10 pitch: 30 mm across and 29.7 mm down,
    // whatever the column and row counts.
    c.pitchX = setup.touching ? largest : pageWidth / 7;
    c.pitchY = setup.touching ? largest : pageHeight / 10;
    // This centres the grid. Seven 30 mm columns give origin 0, and five give (210 - 150) / 2 = 30
    // mm.
    c.originX = (pageWidth - c.pitchX * setup.columns) / 2;
    c.originY = (pageHeight - c.pitchY * setup.rows) / 2;
    return c;
}

Layout layOut(const TraySetup& setup, double pixelsPerMm, std::mt19937& random) {
    const auto unit = [&] { return (random() % 1000) / 1000.0; };
    const auto [pitchX, pitchY, originX, originY] = compartments(setup);
    Layout layout;
    for (int row = 0; row < setup.rows; ++row) {
        for (int column = 0; column < setup.columns; ++column) {
            // Mixed trays alternate 26 mm and 29 mm rows. Others draw each cap's diameter from 26
            // to 28 mm.
            const double diameter =
                setup.mixedSizes ? (row % 2 == 0 ? 26.0 : 29.0) : 26 + 2 * unit();
            // A cap may drift from its compartment centre by up to 45 % of the free space. A 26 mm
            // cap in a 30 mm pitch moves at most 1.8 mm each way. Touching caps stay on their
            // centres.
            const double slackX = setup.touching ? 0 : (pitchX - diameter) * 0.45;
            const double slackY = setup.touching ? 0 : std::max(0.0, pitchY - diameter) * 0.45;
            const double x = originX + pitchX * (column + 0.5) + slackX * (2 * unit() - 1);
            const double y = originY + pitchY * (row + 0.5) + slackY * (2 * unit() - 1);
            // Converted from millimetres to pixels, with radius = diameter / 2.
            layout.outers.push_back({x * pixelsPerMm, y * pixelsPerMm, diameter / 2 * pixelsPerMm});
        }
    }
    return layout;
}

void drawGrid(cv::Mat& image, const TraySetup& setup, double pixelsPerMm, const Colour& ground) {
    const auto [pitchX, pitchY, originX, originY] = compartments(setup);
    // Walls are 0.55 of a light ground (luma > 100) or 70 levels above a dark one, so they show
    // against it.
    const Colour wall = luma(ground) > 100 ? ground * 0.55f : ground + Colour(70, 70, 70);
    // Walls are 1.2 mm thick, rounded to pixels, and at least 1.
    const int thickness = std::max(1, int(std::lround(1.2 * pixelsPerMm)));
    const cv::Scalar colour(wall[0], wall[1], wall[2]);
    // columns + 1 vertical and rows + 1 horizontal lines bound every compartment. Each runs across
    // the whole page.
    for (int column = 0; column <= setup.columns; ++column) {
        const double x = (originX + pitchX * column) * pixelsPerMm;
        cv::line(image, cv::Point2d(x, 0), cv::Point2d(x, image.rows), colour, thickness);
    }
    for (int row = 0; row <= setup.rows; ++row) {
        const double y = (originY + pitchY * row) * pixelsPerMm;
        cv::line(image, cv::Point2d(0, y), cv::Point2d(image.cols, y), colour, thickness);
    }
}

// Each cap's shadow: its disc, moved away from the light and blurred, darkening the ground.
// Made at a quarter of the size, as it is soft anyway.
void castShadows(cv::Mat& image, const Layout& layout, const Light& light) {
    // The shadow map is drawn at a quarter of the size. Its +1 in each dimension covers the
    // remainder of the division.
    const double reduce = 4;
    cv::Mat shade(int(image.rows / reduce) + 1, int(image.cols / reduce) + 1, CV_8U, cv::Scalar(0));
    double radius = 0;
    for (const CapCircle& cap : layout.outers) {
        const cv::Point2d at =
            (cv::Point2d(cap.x, cap.y) - light.direction * (0.08 * cap.radius)) / reduce;
        // Coordinates and radius are multiplied by 16 for OpenCV's 4-bit sub-pixel drawing.
        cv::circle(shade, cv::Point(int(at.x * 16), int(at.y * 16)), int(cap.radius / reduce * 16),
                   cv::Scalar(255), cv::FILLED, cv::LINE_AA, 4);
        // After the loop this holds the last cap's radius, which alone sets the blur.
        radius = cap.radius;
    }
    // Sigma is 6 % of that radius on the reduced map, but at least 0.5. With no caps, the radius
    // stays 0 and the sigma is 0.5.
    cv::GaussianBlur(shade, shade, cv::Size(), std::max(0.5, 0.06 * radius / reduce));
    cv::Mat full;
    cv::resize(shade, full, image.size(), 0, 0, cv::INTER_LINEAR);
    for (int y = 0; y < image.rows; ++y) {
        auto* row = image.ptr<cv::Vec3b>(y);
        const auto* darkness = full.ptr<std::uint8_t>(y);
        for (int x = 0; x < image.cols; ++x) {
            if (darkness[x] != 0) {
                // A fully shadowed pixel keeps 70 % of its brightness. Pixels with zero darkness
                // are skipped untouched.
                const float keep = 1 - 0.3f * darkness[x] / 255.0f;
                row[x] = toPixel(Colour(row[x][0], row[x][1], row[x][2]) * keep);
            }
        }
    }
}

// The flat tray as a flatbed sees it.
GeneratedTray drawTray(const TraySetup& setup, std::mt19937& random, const Light& light) {
    // For example, at 300 dpi, 11.81 px/mm gives a page of 3508 by 2480 pixels.
    const double pixelsPerMm = setup.dotsPerInch / millimetresPerInch;
    const Colour ground = groundColour(setup.ground);
    cv::Mat image(int(std::lround(pageHeight * pixelsPerMm)),
                  int(std::lround(pageWidth * pixelsPerMm)), CV_8UC3,
                  cv::Scalar(ground[0], ground[1], ground[2]));
    // Boards run horizontally. Each row is scaled by the same factor, within 1 ± 0.06, along the
    // page height in millimetres.
    if (setup.ground == Ground::Wood) { // grain along the board
        for (int y = 0; y < image.rows; ++y) {
            const float f = 1 + 0.06f * float(std::sin(y / pixelsPerMm * 1.7) *
                                              std::sin(y / pixelsPerMm * 0.23));
            image.row(y) = cv::Scalar(ground[0] * f, ground[1] * f, ground[2] * f);
        }
    }
    // The drawing order is ground, grid, shadows, caps, so caps cover the walls and their own
    // shadows.
    if (setup.gridLines) {
        drawGrid(image, setup, pixelsPerMm, ground);
    }
    // The layout and caps use the same random stream in this order. Reordering them changes every
    // tray a seed gives.
    const Layout layout = layOut(setup, pixelsPerMm, random);
    if (setup.shadows) {
        castShadows(image, layout, light);
    }
    GeneratedTray tray;
    for (const CapCircle& cap : layout.outers) {
        // capColour and drawCap each draw from random per cap, so each cap's colours depend on all
        // the caps before it.
        drawCap(image, cap.x, cap.y, cap.radius, capColour(setup.colours, random), light, random);
        // The teeth reach out to the outer radius; the outline lies on average half a tooth in.
        tray.caps.push_back({cap.x, cap.y, cap.radius * (1 - 0.015)});
    }
    tray.rgb = image;
    return tray;
}

// A phone held over the tray on a table: the tray turned in the picture and seen slightly from
// the side, lit unevenly.
GeneratedTray photograph(const GeneratedTray& flat, const TraySetup& setup, std::mt19937& random) {
    // Gives values from 0 to 0.999 in steps of 0.001.
    const auto unit = [&] { return (random() % 1000) / 1000.0; };
    const double degrees = std::numbers::pi / 180;
    // The turn and both tilts are each drawn uniformly within ±photoTiltDegrees, in radians.
    const double turn = (2 * unit() - 1) * setup.photoTiltDegrees * degrees;
    const double tiltX = (2 * unit() - 1) * setup.photoTiltDegrees * degrees;
    const double tiltY = (2 * unit() - 1) * setup.photoTiltDegrees * degrees;
    // The canvas is 1.3 times the flat width across, in a 3:4 portrait shape.
    const cv::Size canvas(int(flat.rgb.cols * 1.3), int(flat.rgb.cols * 1.3 * 4 / 3));
    // The tray's corners in space (millimetres around its middle), turned, tilted, seen by a
    // camera 1.5 tray heights above it.
    const double w = flat.rgb.cols / 2.0;
    // w and h are the half-width and half-height in pixels. Corners are given around the tray
    // centre so the rotation pivots there.
    const double h = flat.rgb.rows / 2.0;
    const cv::Matx33d rz(std::cos(turn), -std::sin(turn), 0, std::sin(turn), std::cos(turn), 0, 0,
                         0, 1);
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(tiltX), -std::sin(tiltX), 0, std::sin(tiltX),
                         std::cos(tiltX));
    const cv::Matx33d ry(std::cos(tiltY), 0, std::sin(tiltY), 0, 1, 0, -std::sin(tiltY), 0,
                         std::cos(tiltY));
    // Corners are turned in-plane first, then tilted about y, then about x.
    const cv::Matx33d rotation = rx * ry * rz;
    // The camera stands 3h, one and a half tray heights, from the tray centre.
    const double distance = 3 * h;
    // focal is chosen so an untilted tray's height 2h covers 0.78 of the canvas height. 2h × focal
    // / distance = 0.78 × canvas.height.
    const double focal = distance * 0.78 * canvas.height / (2 * h);
    std::vector<cv::Point2f> from, to;
    for (const cv::Point2d corner :
         {cv::Point2d(-w, -h), cv::Point2d(w, -h), cv::Point2d(w, h), cv::Point2d(-w, h)}) {
        const cv::Vec3d p = rotation * cv::Vec3d(corner.x, corner.y, 0);
        const double z = distance + p[2];
        from.emplace_back(float(corner.x + w), float(corner.y + h));
        // Pinhole projection about the canvas centre. A tilted corner nearer the camera (smaller
        // z) lands further out.
        to.emplace_back(float(canvas.width / 2.0 + focal * p[0] / z),
                        float(canvas.height / 2.0 + focal * p[1] / z));
    }
    // The four corner pairs fix the homography from flat-scan pixels to canvas pixels.
    const cv::Matx33d homography = cv::getPerspectiveTransform(from, to);
    GeneratedTray photo;
    // The canvas starts as the table colour. BORDER_TRANSPARENT below leaves those pixels where no
    // tray pixel lands.
    photo.rgb = cv::Mat(canvas, CV_8UC3, cv::Scalar(120, 85, 60)); // the table
    cv::warpPerspective(flat.rgb, photo.rgb, homography, canvas, cv::INTER_LINEAR,
                        cv::BORDER_TRANSPARENT);
    const auto project = [&](double x, double y) {
        const cv::Vec3d p = homography * cv::Vec3d(x, y, 1);
        return cv::Point2d(p[0] / p[2], p[1] / p[2]);
    };
    for (const CapCircle& cap : flat.caps) {
        const cv::Point2d centre = project(cap.x, cap.y);
        // The circle becomes a slight ellipse; its radius is that of a circle of the same area.
        const double step = cap.radius / 4;
        const cv::Point2d dx = (project(cap.x + step, cap.y) - project(cap.x - step, cap.y)) / 2;
        const cv::Point2d dy = (project(cap.x, cap.y + step) - project(cap.x, cap.y - step)) / 2;
        // The central differences approximate the local Jacobian. Its determinant is the local
        // area scale. A uniform shrink to 0.8 gives dx = (0.8 step, 0) and dy = (0, 0.8 step), so
        // area 0.64 and radius × 0.8.
        const double area = std::abs(dx.x * dy.y - dx.y * dy.x) / (step * step);
        photo.caps.push_back({centre.x, centre.y, cap.radius * std::sqrt(area)});
    }
    // Brighter in the middle and towards one side.
    const cv::Point2d bright(canvas.width * unit(), canvas.height * unit());
    // The diagonal normalises the distance, so d runs from 0 at the bright point to at most 1.
    const double reach = std::hypot(canvas.width, canvas.height);
    for (int y = 0; y < canvas.height; ++y) {
        auto* row = photo.rgb.ptr<cv::Vec3b>(y);
        for (int x = 0; x < canvas.width; ++x) {
            const double d = std::hypot(x - bright.x, y - bright.y) / reach;
            // The brightness factor is 1.1 at the bright point and falls with d² to 0.75 at a
            // diagonal's distance. Clipping is done by toPixel.
            row[x] = toPixel(Colour(row[x][0], row[x][1], row[x][2]) * float(1.1 - 0.35 * d * d));
        }
    }
    return photo;
}

} // namespace

GeneratedTray generateTray(const TraySetup& setup) {
    // One generator drives the light, the layout, the caps and the photograph in that order. A
    // seed therefore reproduces the whole tray.
    std::mt19937 random(setup.seed);
    const double angle = (random() % 1000) / 1000.0 * 2 * std::numbers::pi;
    // The light comes from a random direction, as a unit vector.
    const Light light{{std::cos(angle), std::sin(angle)}};
    GeneratedTray tray = drawTray(setup, random, light);
    // With photoTiltDegrees at 0 the flat scan is returned, with caps in page pixels. Otherwise
    // the caps are reprojected onto the photo canvas.
    if (setup.photoTiltDegrees > 0) {
        tray = photograph(tray, setup, random);
    }
    // Blur is applied after the photograph, so it acts on the final picture and not the flat page.
    cv::GaussianBlur(tray.rgb, tray.rgb, cv::Size(), 0.6); // the optics are not perfectly sharp
    // Photos get noise of sigma 4 and flat scans 2.5. The noise seed is derived from setup.seed,
    // so it is reproducible too.
    addNoise(tray.rgb, setup.photoTiltDegrees > 0 ? 4 : 2.5, setup.seed * 2654435761u);
    return tray;
}

ScanImage viewOf(const cv::Mat& rgb) {
    // Passes the Mat's data pointer, width, height and row step in bytes. The step is given rather
    // than assumed to be 3 * cols, since a Mat's rows can be padded or belong to a larger matrix.
    return {rgb.data, rgb.cols, rgb.rows, static_cast<std::ptrdiff_t>(rgb.step)};
}

} // namespace dovra::scan::generated
