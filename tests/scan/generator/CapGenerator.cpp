// SPDX-License-Identifier: GPL-3.0-or-later
#include "CapGenerator.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <random>

namespace dovra::scan::generated {
namespace {

using Colour = cv::Vec3f;

// Number of teeth around the skirt. drawCap uses it as the frequency of the cosine that scallops
// the outline, so the edge shows 21 bumps per turn.
constexpr int teeth = 21;
// With r = topShare * outer, an outer radius of 100 px gives a flat top of 83 px. Every element
// position and size in a design is measured in that top radius.
constexpr double topShare = 0.83; // the flat top, of the outer radius
// drawCap is given the outer radius side / 2 / (1 + 2 * cropMargin), so the diameter plus one
// margin on each side fills the square exactly.
constexpr double cropMargin = 0.04;
// This is the smallest size prints are drawn at. A cap wanted at 200 px is drawn at 768 and then
// shrunk, so the rounding of stroke widths does not depend on the requested size.
constexpr int printSide = 768; // pixels across the square the print is drawn in

// Inks as R, G, B. colourApartFrom moves each channel of a drawn entry by up to ±15 before using
// it.
const std::array<Colour, 16> palette{{{200, 30, 35},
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
                                      {110, 40, 130},
                                      {150, 200, 230},
                                      {230, 150, 170},
                                      {90, 150, 40},
                                      {120, 20, 30}}};

// Feeds the three numbers through std::seed_seq and takes the first word it produces. Each (seed,
// family, stream) triple therefore seeds its own generator, while equal triples reproduce the same
// sequence.
std::uint32_t mixed(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    std::seed_seq seq{a, b, c};
    std::array<std::uint32_t, 1> out;
    seq.generate(out.begin(), out.end());
    return out[0];
}

// Perceived brightness, weighting green most and blue least. It chooses whether the skirt is
// lightened or darkened.
double luma(const Colour& c) {
    return 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
}

// A palette colour, a little off as inks are, far enough from those it must stand out against.
Colour colourApartFrom(const std::vector<Colour>& others, std::mt19937& random) {
    // Gives the per-channel offset that makes each drawn ink slightly different from its palette
    // entry.
    std::uniform_real_distribution<float> off(-15, 15);
    for (int attempt = 0;; ++attempt) {
        const Colour c =
            palette[random() % palette.size()] + Colour(off(random), off(random), off(random));
        // Keeps the colour once it lies more than 90 (Euclidean RGB distance) from every colour in
        // others. With others empty, the first draw is always kept. From the 52nd draw (attempt
        // 51) on, whatever comes is kept, so the loop ends even when the palette cannot satisfy
        // the distance.
        if (attempt > 50 || std::all_of(others.begin(), others.end(),
                                        [&](const Colour& o) { return cv::norm(c - o) > 90; })) {
            return c;
        }
    }
}

std::string word(std::mt19937& random) {
    std::string text;
    // Gives 3 to 7 capital letters, since random() % 5 adds 0 to 4 to the base length of 3.
    for (int k = 0, n = 3 + int(random() % 5); k < n; ++k) {
        text += char('A' + random() % 26);
    }
    return text;
}

// Makes 2 to 5 shapes followed by 1 or 2 words. Only the shapes have kinds drawn at random; Text
// elements are added only by the second loop.
std::vector<CapDesign::Element> layout(std::mt19937& random) {
    std::uniform_real_distribution<double> unit(0, 1);
    using Element = CapDesign::Element;
    std::vector<Element> elements;
    const int count = 2 + int(random() % 4);
    for (int i = 0; i < count; ++i) {
        Element e{};
        // Values 0 to 4 map onto Ring, Band, Star, Dot and InnerDisc in enum order. This is what
        // makes default reachable only for InnerDisc.
        e.kind = Element::Kind(random() % 5);
        e.angle = unit(random) * 2 * std::numbers::pi;
        switch (e.kind) {
        case Element::Ring:
            // Rings stay centred on the top (at is left at zero), so only their radius and line
            // width vary.
            e.size = 0.35 + 0.55 * unit(random);
            e.thickness = 0.03 + 0.08 * unit(random);
            break;
        case Element::Band:
            // A band spans the full width, so only its vertical centre (within ±0.4 radii) and
            // half-height matter.
            e.at = {0, (unit(random) - 0.5) * 0.8};
            e.size = 0.1 + 0.2 * unit(random);
            break;
        case Element::Star:
            e.at = {(unit(random) - 0.5) * 0.5, (unit(random) - 0.5) * 0.5};
            e.size = 0.2 + 0.35 * unit(random);
            break;
        case Element::Dot:
            e.at = {(unit(random) - 0.5) * 0.9, (unit(random) - 0.5) * 0.9};
            e.size = 0.08 + 0.2 * unit(random);
            break;
        default:
            e.kind = Element::InnerDisc;
            e.size = 0.3 + 0.4 * unit(random);
            break;
        }
        elements.push_back(e);
    }
    // Caps in the same colours differ in their text: every cap bears one or two words.
    const int texts = 1 + int(random() % 2);
    for (int i = 0; i < texts; ++i) {
        Element e{};
        e.kind = Element::Text;
        // A single word sits within ±0.2 radii of the centre. Two words go one above (-0.35) and
        // one below (+0.4), so they do not overlap.
        e.at = {0, texts == 1 ? (unit(random) - 0.5) * 0.4 : (i == 0 ? -0.35 : 0.4)};
        e.size = 0.9 + 0.5 * unit(random); // the width the word takes
        e.thickness = 0.05 + 0.05 * unit(random);
        elements.push_back(e);
    }
    // Discs first: what lies on them stays visible.
    std::stable_sort(elements.begin(), elements.end(), [](const Element& a, const Element& b) {
        // True sorts before false, so InnerDisc elements move to the front. stable_sort keeps
        // everything else in generation order, which also leaves the words after all shapes.
        return (a.kind == Element::InnerDisc) > (b.kind == Element::InnerDisc);
    });
    return elements;
}

// r is the top radius in pixels of top. Element coordinates are multiplied by it and taken from
// the image centre.
void drawElement(cv::Mat& top, const CapDesign::Element& e, const Colour& colour, double r) {
    using Element = CapDesign::Element;
    // Fractional bits for OpenCV's sub-pixel drawing: coordinates and radii are passed multiplied
    // by 16.
    constexpr int shift = 4;
    const cv::Point2d centre(top.cols / 2.0, top.rows / 2.0);
    // For example, x = 10.3 becomes lround(164.8) = 165, which OpenCV reads as 165 / 16 = 10.3125.
    const auto fixed = [&](cv::Point2d p) {
        return cv::Point(int(std::lround(p.x * (1 << shift))),
                         int(std::lround(p.y * (1 << shift))));
    };
    const cv::Scalar c(colour[0], colour[1], colour[2]);
    const cv::Point2d at = centre + e.at * r;
    switch (e.kind) {
    case Element::Ring:
        // Ring radius is in 1/16 pixel, but the stroke width must be a whole pixel count, at least
        // 1.
        cv::circle(top, fixed(centre), int(e.size * r * (1 << shift)), c,
                   std::max(1, int(e.thickness * r)), cv::LINE_AA, shift);
        break;
    case Element::InnerDisc:
    case Element::Dot:
        cv::circle(top, fixed(at), int(e.size * r * (1 << shift)), c, cv::FILLED, cv::LINE_AA,
                   shift);
        break;
    case Element::Band:
        // The rectangle is drawn without a shift, and its height is 2 * size radii around at.y.
        cv::rectangle(top, cv::Point2d(0, at.y - e.size * r),
                      cv::Point2d(top.cols, at.y + e.size * r), c, cv::FILLED, cv::LINE_AA);
        break;
    case Element::Star: {
        std::vector<cv::Point> star;
        // The ten vertices alternate between the full radius and 0.45 of it, at 36° steps, giving
        // a five-pointed star turned by e.angle.
        for (int k = 0; k < 10; ++k) {
            const double a = e.angle + k * std::numbers::pi / 5;
            const double radius = (k % 2 == 0 ? 1.0 : 0.45) * e.size * r;
            star.push_back(fixed(at + cv::Point2d(std::cos(a), std::sin(a)) * radius));
        }
        cv::fillPoly(top, std::vector<std::vector<cv::Point>>{star}, c, cv::LINE_AA, shift);
        break;
    }
    case Element::Text: {
        const int thickness = std::max(1, int(std::lround(e.thickness * r)));
        int baseline = 0;
        const cv::Size size =
            cv::getTextSize(e.text, cv::FONT_HERSHEY_DUPLEX, 1.0, thickness, &baseline);
        // The text size is measured at scale 1, then scaled so the word's width equals e.size top
        // radii. Placing the baseline at at.y + height/2 and the left at at.x - width/2 centres it
        // on at.
        const double scale = e.size * r / size.width;
        cv::putText(
            top, e.text,
            cv::Point(int(at.x - size.width * scale / 2), int(at.y + size.height * scale / 2)),
            cv::FONT_HERSHEY_DUPLEX, scale, c, thickness, cv::LINE_AA);
        break;
    }
    }
}

// Hermite ease from 0 at `from` to 1 at `to`, clamped outside that range. For example, midway (t =
// 0.5) gives 0.5, and t = 0.25 gives 0.15625.
double smoothstep(double from, double to, double x) {
    const double t = std::clamp((x - from) / (to - from), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The cap drawn in the middle of a square of `side` pixels, its teeth reaching `outer` pixels
// out, turned by `turn`: straight RGBA, transparent around it.
cv::Mat drawCap(const CapDesign& design, int side, double outer, double turn) {
    const double r = topShare * outer;
    // The print is drawn large and scaled down, as a camera sees a printed cap: drawn at each
    // size, the strokes' whole-pixel widths would make a different print of every size.
    const int fine = std::max(side, printSide);
    // The print is drawn on a square of fine pixels filled with the base colour. The top radius is
    // scaled by fine / side to match: for side 200, r grows by 3.84.
    cv::Mat top(fine, fine, CV_8UC3, cv::Scalar(design.base[0], design.base[1], design.base[2]));
    for (const CapDesign::Element& e : design.elements) {
        // A colour of -1 means the cap's own base, which is what a word gets when every ink lies
        // under some shape.
        drawElement(top, e, e.colour < 0 ? design.base : design.colours[std::size_t(e.colour)],
                    r * fine / side);
    }
    // INTER_AREA averages each output pixel over its source area, which is how the shrink behaves
    // like a camera's pixels.
    if (fine > side) {
        cv::resize(top, top, cv::Size(side, side), 0, 0, cv::INTER_AREA);
    }
    if (turn != 0) {
        // The rotation turns about the pixel centre (side/2 - 0.5), matching c below, and converts
        // radians to degrees. Replicated borders fill the uncovered corners with print instead of
        // black before the disc is cut out.
        const cv::Mat rotation = cv::getRotationMatrix2D(
            cv::Point2f(side / 2.0f - 0.5f, side / 2.0f - 0.5f), turn * 180 / std::numbers::pi, 1);
        cv::warpAffine(top, top, rotation, top.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    }
    // Skirt colour: dark bases (luma < 70) are lifted by 50 per channel, very light ones (> 200)
    // are scaled by 0.8, and everything between by 0.7.
    const double l = luma(design.base);
    const Colour crimp =
        l < 70 ? design.base + Colour(50, 50, 50) : design.base * (l > 200 ? 0.8f : 0.7f);
    // The centre of the metallic highlight, up and to the left of the cap centre by 0.3 outer
    // radii in each axis.
    const cv::Point2d spot(-0.3 * outer, -0.3 * outer);
    cv::Mat rgba(side, side, CV_8UC4, cv::Scalar(0, 0, 0, 0));
    // The centre in pixel-centre coordinates. For side 200 it is 99.5, so pixels 99 and 100 lie
    // symmetrically about it.
    const double c = side / 2.0 - 0.5;
    for (int y = 0; y < side; ++y) {
        const auto* in = top.ptr<cv::Vec3b>(y);
        auto* out = rgba.ptr<cv::Vec4b>(y);
        for (int x = 0; x < side; ++x) {
            const double dx = x - c, dy = y - c;
            const double d = std::hypot(dx, dy);
            // Pixels more than a pixel beyond the teeth tips keep alpha 0 from the initial fill.
            if (d > outer + 1) {
                continue;
            }
            // The teeth matter only where the skirt begins; the top is flat.
            const double fold =
                d < r - 0.04 * outer ? 0 : std::cos(teeth * (std::atan2(dy, dx) - turn));
            // fold = 1 pulls the edge in by 3 % of outer and fold = -1 leaves it at outer. On the
            // top, fold is 0, giving 1.5 %. The +0.5 - d ramp makes a one-pixel anti-aliased edge:
            // with outer 100, fold = -1 and d = 100, cover is 0.5.
            const double cover =
                std::clamp(outer - 0.03 * outer * (0.5 + 0.5 * fold) + 0.5 - d, 0.0, 1.0);
            if (cover <= 0) {
                continue;
            }
            // 0 on the flat top and 1 on the skirt, blending over ±4 % of outer around r. Teeth
            // shading and the crimp colour fade in together.
            const double skirt = smoothstep(r - 0.04 * outer, r + 0.04 * outer, d);
            // A Gaussian spot of strength design.highlight, fading with the square of the distance
            // from spot. It is confined to the top by (1 - skirt).
            const double shine =
                design.highlight * (1 - skirt) *
                std::exp(-((dx - spot.x) * (dx - spot.x) + (dy - spot.y) * (dy - spot.y)) /
                         (0.15 * outer * outer));
            const Colour print(in[x][0], in[x][1], in[x][2]);
            // Print on the top, crimp on the skirt brightened or darkened by up to 18 % with the
            // folds, and white shine added. saturate_cast clips results above 255.
            const Colour colour = print * float(1 - skirt) +
                                  crimp * float(skirt * (1 + 0.18 * fold)) +
                                  Colour(1, 1, 1) * float(shine);
            // Channels are written in R, G, B order with coverage as alpha. The colour is not
            // premultiplied, which is what capPhoto's blend expects.
            out[x] = {cv::saturate_cast<std::uint8_t>(colour[0]),
                      cv::saturate_cast<std::uint8_t>(colour[1]),
                      cv::saturate_cast<std::uint8_t>(colour[2]),
                      cv::saturate_cast<std::uint8_t>(255 * cover)};
        }
    }
    return rgba;
}

// A 32-bit float R, G, B background of setup.size. It is in float so brightness, blur and noise
// can go out of range before the one conversion to 8 bits.
cv::Mat ground(const PhotoSetup& setup) {
    Colour colour;
    switch (setup.ground) {
    case PhotoGround::Grey:
        colour = {180, 180, 175};
        break;
    case PhotoGround::White:
        colour = {242, 242, 238};
        break;
    case PhotoGround::Dark:
        colour = {35, 35, 38};
        break;
    case PhotoGround::Blue:
        colour = {45, 75, 140};
        break;
    case PhotoGround::Wood:
        colour = {160, 115, 70};
        break;
    }
    cv::Mat image(setup.size, CV_32FC3, cv::Scalar(colour[0], colour[1], colour[2]));
    if (setup.ground == PhotoGround::Wood) {
        // Grain along the boards at some angle, in stripes of varying width.
        std::mt19937 random(setup.seed);
        // The grain angle lies in [0, π) and the phase in [0, 10). Both come from setup.seed, so
        // the same seed gives the same wood.
        const double angle = (random() % 1000) / 1000.0 * std::numbers::pi;
        const double phase = (random() % 1000) / 100.0;
        const cv::Point2d across(-std::sin(angle), std::cos(angle));
        for (int y = 0; y < image.rows; ++y) {
            auto* row = image.ptr<cv::Vec3f>(y);
            for (int x = 0; x < image.cols; ++x) {
                // t is the position across the grain in photo heights, times 40 stripes. The inner
                // sines vary the stripe width and strength, keeping the factor within 1 ± 0.07.
                const double t = (x * across.x + y * across.y) / setup.size.height * 40 + phase;
                row[x] *= float(1 + 0.07 * std::sin(t + 1.5 * std::sin(t * 0.13)) *
                                        std::sin(t * 0.31 + 1));
            }
        }
    }
    return image;
}

} // namespace

// The index splits into family and variant. For example, index 7 gives family 2, variant 1.
CapDesign capDesign(std::uint32_t seed, int index) {
    const int family = index / designsPerFamily;
    const int variant = index % designsPerFamily;
    // All three variants of a family share the shapes stream. The colours stream changes only for
    // variant 1 and the texts stream only for variant 2, so variant 1 recolours the design and
    // variant 2 rewrites its words.
    std::mt19937 shapes(mixed(seed, std::uint32_t(family), 0));
    std::mt19937 colours(mixed(seed, std::uint32_t(family), variant == 1 ? 1 : 0));
    std::mt19937 texts(mixed(seed, std::uint32_t(family), variant == 2 ? 2 : 0));
    CapDesign design;
    design.elements = layout(shapes);
    // Highlight strength from 10 to 49, added as grey levels at the spot's centre.
    design.highlight = 10 + shapes() % 40;
    // The base has nothing to avoid, so it is the first palette draw.
    design.base = colourApartFrom({}, colours);
    // 1 to 3 inks, each kept 90 away from the base and from the inks before it.
    const int inks = 1 + int(colours() % 3);
    for (int i = 0; i < inks; ++i) {
        std::vector<Colour> apart{design.base};
        apart.insert(apart.end(), design.colours.begin(), design.colours.end());
        design.colours.push_back(colourApartFrom(apart, colours));
    }
    // A word is printed to be read: in a colour none of the shapes under it has, or in the
    // cap's own where every ink is taken.
    std::vector<bool> under(design.colours.size(), false);
    // Shapes come before words in elements (see layout), so under is complete for every ink before
    // the first word chooses its colour.
    for (CapDesign::Element& e : design.elements) {
        if (e.kind != CapDesign::Element::Text) {
            e.colour = int(shapes() % design.colours.size());
            under[std::size_t(e.colour)] = true;
            continue;
        }
        e.text = word(texts);
        // Stays -1, meaning the base colour, if every ink is under some shape.
        e.colour = -1;
        // The search starts at a random ink and wraps round. With 3 inks and start = 7, it tries
        // ink 1, then 2, then 0, taking the first one no shape uses.
        for (std::size_t i = 0, start = shapes(); i < under.size(); ++i) {
            const std::size_t ink = (start + i) % under.size();
            if (!under[ink]) {
                e.colour = int(ink);
                break;
            }
        }
    }
    return design;
}

// For side 540, the outer radius is 540 / 2 / 1.08 = 250. The diameter of 500 then leaves 20 px, 4
// % of it, on each side.
cv::Mat capPicture(const CapDesign& design, int side) {
    return drawCap(design, side, side / 2.0 / (1 + 2 * cropMargin), 0);
}

PhotoSetup randomPhotoSetup(std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    PhotoSetup setup;
    setup.seed = seed;
    setup.turn = unit(random) * 2 * std::numbers::pi;
    // 2^[-1, 1) gives a scale from 0.5 up to just under 2.
    setup.scale = std::pow(2.0, 2 * unit(random) - 1);
    setup.offset = {(2 * unit(random) - 1) * 0.1, (2 * unit(random) - 1) * 0.1};
    setup.brightness = 0.75 + 0.5 * unit(random);
    setup.blur = 0.7 + 0.6 * unit(random);
    setup.ground = PhotoGround(random() % 5);
    setup.jpegQuality = 70;
    return setup;
}

cv::Vec3d capOnPhoto(const PhotoSetup& setup) {
    // At scale 1 on 640×480, the radius is 0.2 × 480 = 96 px, so the cap spans 40 % of the shorter
    // side. The -0.5 puts the centre in pixel-centre coordinates, like drawCap's c.
    const double radius = 0.2 * std::min(setup.size.width, setup.size.height) * setup.scale;
    return {setup.size.width * (0.5 + setup.offset.x) - 0.5,
            setup.size.height * (0.5 + setup.offset.y) - 0.5, radius};
}

cv::Mat capPhoto(const CapDesign& design, const PhotoSetup& setup) {
    const cv::Vec3d cap = capOnPhoto(setup);
    // Drawn sharp at the photo's own resolution, as a camera sees it, turned as it lies.
    const int side = int(std::ceil(2 * cap[2])) + 4;
    // The 4 extra pixels leave room for the anti-aliased rim. drawCap still draws the print at 768
    // or more and shrinks it to side.
    const cv::Mat rgba = drawCap(design, side, cap[2], setup.turn);
    cv::Mat photo = ground(setup);
    // This moves the sprite's own centre (side/2 - 0.5) onto the cap centre. With cx = 319.5 and
    // side = 196, left is 222.
    const double left = cap[0] - (side / 2.0 - 0.5);
    const double upper = cap[1] - (side / 2.0 - 0.5);
    const cv::Mat shift = (cv::Mat_<double>(2, 3) << 1, 0, left, 0, 1, upper);
    cv::Mat placed;
    // BORDER_CONSTANT fills everything outside the sprite with zeros, alpha included, so the blend
    // below leaves the ground untouched there.
    cv::warpAffine(rgba, placed, shift, photo.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT);
    for (int y = 0; y < photo.rows; ++y) {
        auto* row = photo.ptr<cv::Vec3f>(y);
        const auto* over = placed.ptr<cv::Vec4b>(y);
        for (int x = 0; x < photo.cols; ++x) {
            // Straight-alpha blend of the sprite over the float ground, in the same R, G, B order.
            const float a = over[x][3] / 255.0f;
            row[x] = row[x] * (1 - a) + Colour(over[x][0], over[x][1], over[x][2]) * a;
        }
    }
    // Brightness, blur and noise are applied to the whole photo after compositing, so the cap and
    // the ground change together.
    photo *= setup.brightness;
    if (setup.blur > 0) {
        cv::GaussianBlur(photo, photo, cv::Size(), setup.blur);
    }
    cv::Mat noise(photo.size(), CV_32FC3);
    // Seeds OpenCV's random generator for this thread, so the same setup always gives the same
    // sensor noise.
    cv::setRNGSeed(int(setup.seed));
    cv::randn(noise, 0, 2.5);
    photo += noise;
    cv::Mat rgb;
    // Rounds and clips to 0 to 255. Negative noise on dark grounds saturates to 0.
    photo.convertTo(rgb, CV_8UC3);
    return setup.jpegQuality > 0 ? throughJpeg(rgb, setup.jpegQuality) : rgb;
}

cv::Mat throughJpeg(const cv::Mat& rgb, int quality) {
    // The QImage uses rgb's pixels with its row step. rgb must be 8-bit, 3-channel and outlive
    // image.
    const QImage image(rgb.data, rgb.cols, rgb.rows, int(rgb.step), QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The encode goes to an in-memory QByteArray through the QBuffer, and decoding reads it
    // straight back.
    image.save(&buffer, "JPG", quality);
    const QImage decoded = QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB888);
    cv::Mat out(decoded.height(), decoded.width(), CV_8UC3);
    // QImage rows can be padded, so each row's 3 * width bytes are copied separately rather than
    // the whole buffer at once.
    for (int y = 0; y < decoded.height(); ++y) {
        std::copy_n(decoded.constScanLine(y), 3 * decoded.width(), out.ptr<std::uint8_t>(y));
    }
    return out;
}

} // namespace dovra::scan::generated
