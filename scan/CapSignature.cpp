// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CapSignature.h"

#include "scan/MatView.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <opencv2/imgproc.hpp>

namespace dovra::scan {
namespace {

// The disc is looked at in rings from the centre out, each ring a band of a few circles of
// samples around it.
constexpr int bands = 8;
constexpr int circlesPerBand = 3;
constexpr int circles = bands * circlesPerBand;
constexpr int angles = 64;
constexpr int lightHarmonics = 11;
constexpr int colourHarmonics = 4;
// The skirt's teeth and the blur across the outline stay out of the outermost band.
constexpr double outermost = 0.94;
// Every cap is brought to this radius in pixels before it is sampled: large enough for the
// letters of a brand's name, small enough that JPEG blocks and a pixel of blur count for little.
constexpr double normalRadius = 40;

// Where each group of bytes of the signature lies.
constexpr std::size_t meansAt = 0; // per band: light, red against green, yellow against blue
constexpr std::size_t lightAt = meansAt + bands * 3;
constexpr std::size_t colourAt = lightAt + bands * lightHarmonics;
static_assert(colourAt + bands * 2 * colourHarmonics == signatureBytes);

// A ring's colours count for more than any one of its harmonics: they tell a red cap from a
// blue one of the same design, where the harmonics would not.
constexpr int meanWeight = 3;

std::uint8_t quantised(double value) {
    return std::uint8_t(std::clamp(std::lround(value), 0L, 255L));
}

// The square of the image around the cap, scaled so that its radius is normalRadius, and the
// cap's centre there.
bool normalised(const cv::Mat& rgb, const CapCircle& cap, cv::Mat& disc, cv::Point2d& centre) {
    if (!(cap.radius >= 4) || cap.radius > 2.0 * std::max(rgb.cols, rgb.rows)) {
        return false;
    }
    // Just beyond the outermost samples and the blur around them: a cut-out's margin holds
    // it, and nothing is copied.
    const double reach = cap.radius * 1.02;
    // As far to either side of the centre, so that the copy is the same turned by a quarter.
    const int left = int(std::floor(cap.x - reach));
    const int top = int(std::floor(cap.y - reach));
    const int width = int(std::ceil(cap.x + reach)) + 1 - left;
    const int height = int(std::ceil(cap.y + reach)) + 1 - top;
    const cv::Rect wanted(left, top, std::max(width, height), std::max(width, height));
    const cv::Rect present = wanted & cv::Rect(0, 0, rgb.cols, rgb.rows);
    if (present.area() < wanted.area() / 4) {
        return false;
    }
    cv::Mat square = rgb(present);
    if (present != wanted) {
        cv::copyMakeBorder(rgb(present), square, present.y - wanted.y,
                           wanted.br().y - present.br().y, present.x - wanted.x,
                           wanted.br().x - present.br().x, cv::BORDER_REPLICATE);
    }
    const int side = int(std::lround(wanted.width * normalRadius / cap.radius));
    const double scale = double(side) / wanted.width;
    cv::resize(square, disc, cv::Size(side, side), 0, 0,
               scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    // A cut-out's alpha goes only once it is small: the samples stay inside the cap anyway.
    if (disc.channels() == 4) {
        cv::cvtColor(disc, disc, cv::COLOR_RGBA2RGB);
    }
    centre = {(cap.x - wanted.x + 0.5) * scale - 0.5, (cap.y - wanted.y + 0.5) * scale - 0.5};
    return true;
}

struct Rings {
    // circles x angles samples of each channel, relative to the disc's mean light
    cv::Mat light, redGreen, yellowBlue;
};

Rings sampled(const cv::Mat& disc, cv::Point2d centre) {
    cv::Mat channels;
    disc.convertTo(channels, CV_32FC3);
    // The same softness whatever the picture went through: a pixel of blur and JPEG's blocks
    // disappear in it.
    cv::GaussianBlur(channels, channels, cv::Size(), 1.0);
    cv::Mat mapX(circles, angles, CV_32F), mapY(circles, angles, CV_32F);
    for (int c = 0; c < circles; ++c) {
        const double r = (c + 0.5) / circles * outermost * normalRadius;
        for (int a = 0; a < angles; ++a) {
            const double angle = 2 * std::numbers::pi * a / angles;
            mapX.at<float>(c, a) = float(centre.x + r * std::cos(angle));
            mapY.at<float>(c, a) = float(centre.y + r * std::sin(angle));
        }
    }
    cv::Mat polar;
    cv::remap(channels, polar, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    Rings rings{cv::Mat(circles, angles, CV_32F), cv::Mat(circles, angles, CV_32F),
                cv::Mat(circles, angles, CV_32F)};
    double sum = 0, weights = 0;
    for (int c = 0; c < circles; ++c) {
        for (int a = 0; a < angles; ++a) {
            const cv::Vec3f p = polar.at<cv::Vec3f>(c, a);
            rings.light.at<float>(c, a) = (p[0] + p[1] + p[2]) / 3;
            rings.redGreen.at<float>(c, a) = (p[0] - p[1]) / 2;
            rings.yellowBlue.at<float>(c, a) = (p[0] + p[1] - 2 * p[2]) / 4;
            sum += (c + 0.5) * rings.light.at<float>(c, a); // by the area each sample stands for
            weights += c + 0.5;
        }
    }
    // Relative to the disc's own light, so that a brighter photo gives the same figures; a
    // black cap's grain is not blown up into a pattern.
    const double mean = std::max(12.0, sum / weights);
    for (cv::Mat* m : {&rings.light, &rings.redGreen, &rings.yellowBlue}) {
        *m /= mean;
    }
    return rings;
}

// How strongly each of the first `count` harmonics runs around the circles of a band, averaged
// over its circles: a cap turned by any angle gives the same amplitudes.
void harmonics(const cv::Mat& ring, int band, int count, double* out) {
    static const auto turns = [] {
        std::array<std::complex<double>, angles> t;
        for (int a = 0; a < angles; ++a) {
            t[std::size_t(a)] = std::polar(1.0, -2 * std::numbers::pi * a / angles);
        }
        return t;
    }();
    std::fill(out, out + count, 0.0);
    for (int c = band * circlesPerBand; c < (band + 1) * circlesPerBand; ++c) {
        const float* values = ring.ptr<float>(c);
        for (int k = 1; k <= count; ++k) {
            std::complex<double> sum = 0;
            for (int a = 0; a < angles; ++a) {
                sum += double(values[a]) * turns[std::size_t(k * a % angles)];
            }
            out[k - 1] += 2 * std::abs(sum) / angles / circlesPerBand;
        }
    }
}

double bandMean(const cv::Mat& ring, int band) {
    const cv::Rect rows(0, band * circlesPerBand, angles, circlesPerBand);
    return cv::mean(ring(rows))[0];
}

CapSignature signatureOfRings(const Rings& rings) {
    CapSignature signature{};
    // Amplitudes are compressed by their square root: a letter's faint stroke and a band
    // across the cap both keep a say.
    const auto amplitude = [](double a) { return quantised(255 * std::sqrt(a)); };
    double values[lightHarmonics];
    for (int b = 0; b < bands; ++b) {
        signature[meansAt + 3 * b] = quantised(100 * bandMean(rings.light, b));
        signature[meansAt + 3 * b + 1] = quantised(128 + 100 * bandMean(rings.redGreen, b));
        signature[meansAt + 3 * b + 2] = quantised(128 + 100 * bandMean(rings.yellowBlue, b));
        harmonics(rings.light, b, lightHarmonics, values);
        for (int k = 0; k < lightHarmonics; ++k) {
            signature[lightAt + b * lightHarmonics + k] = amplitude(values[k]);
        }
        const std::size_t colour = colourAt + std::size_t(b) * 2 * colourHarmonics;
        harmonics(rings.redGreen, b, colourHarmonics, values);
        for (int k = 0; k < colourHarmonics; ++k) {
            signature[colour + k] = amplitude(values[k]);
        }
        harmonics(rings.yellowBlue, b, colourHarmonics, values);
        for (int k = 0; k < colourHarmonics; ++k) {
            signature[colour + colourHarmonics + k] = amplitude(values[k]);
        }
    }
    return signature;
}

// RGB or RGBA pixels; nothing for a circle that does not fit them.
std::optional<CapSignature> signatureOfPixels(const cv::Mat& pixels, const CapCircle& cap) {
    cv::Mat disc;
    cv::Point2d centre;
    if (pixels.empty() || !normalised(pixels, cap, disc, centre)) {
        return std::nullopt;
    }
    return signatureOfRings(sampled(disc, centre));
}

} // namespace

std::optional<CapSignature> signatureOf(const ScanImage& image, const CapCircle& cap) {
    try {
        return signatureOfPixels(matOf(image), cap);
    } catch (const std::exception&) { // cv::Exception, std::bad_alloc
        return std::nullopt;
    }
}

std::optional<CapSignature> storedSignature(const ScanImage& picture) {
    if (const std::optional<CapCircle> cap = findLoneCap(picture)) {
        return signatureOf(picture, *cap);
    }
    const double side = std::min(picture.width, picture.height);
    return signatureOf(picture, {picture.width / 2.0 - 0.5, picture.height / 2.0 - 0.5, side / 2});
}

std::optional<CapSignature> storedSignature(const RgbaImage& picture) {
    const cv::Mat rgba = matOf(picture);
    if (rgba.empty()) {
        return std::nullopt;
    }
    try {
        cv::Mat alpha;
        cv::extractChannel(rgba, alpha, 3);
        const cv::Moments moments = cv::moments(alpha, false);
        // Opaque all over: a photo or a square without a cut-out, found as such.
        if (moments.m00 >= 0.99 * 255.0 * rgba.cols * rgba.rows || moments.m00 <= 0) {
            cv::Mat rgb;
            cv::cvtColor(rgba, rgb, cv::COLOR_RGBA2RGB);
            return storedSignature(
                ScanImage{rgb.data, rgb.cols, rgb.rows, std::ptrdiff_t(rgb.step)});
        }
        const double area = moments.m00 / 255;
        return signatureOfPixels(rgba, {moments.m10 / moments.m00, moments.m01 / moments.m00,
                                        std::sqrt(area / std::numbers::pi)});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::optional<CapSignature> photoSignature(const ScanImage& photo) {
    if (const std::optional<CapCircle> cap = findLoneCap(photo)) {
        return signatureOf(photo, *cap);
    }
    return std::nullopt;
}

int signatureDistance(const CapSignature& a, const CapSignature& b) {
    int means = 0, rest = 0;
    for (std::size_t i = meansAt; i < lightAt; ++i) {
        means += std::abs(int(a[i]) - int(b[i]));
    }
    for (std::size_t i = lightAt; i < signatureBytes; ++i) {
        rest += std::abs(int(a[i]) - int(b[i]));
    }
    return meanWeight * means + rest;
}

int similarityOf(int distance) {
    // Two unrelated caps lie some 3000 apart; the same cap photographed, a few hundred.
    constexpr double nothingAlike = 4000;
    return int(std::lround(100 * std::max(0.0, 1 - distance / nothingAlike)));
}

} // namespace dovra::scan
