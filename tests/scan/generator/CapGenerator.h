// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

namespace dovra::scan::generated {

// One cap's print, drawn from a seed and a number. Caps come in families of three, as real ones
// do: a design, the same design in other colours, and the same colours with another text.
struct CapDesign {
    struct Element {
        enum Kind { Ring, Band, Star, Dot, InnerDisc, Text } kind;
        cv::Point2d at;       // in radii of the top, from its centre
        double size = 0;      // in radii of the top
        double angle = 0;     // radians
        double thickness = 0; // in radii of the top; 0 filled
        int colour = 0;       // into colours
        std::string text;
    };
    cv::Vec3f base;                 // R, G, B
    std::vector<cv::Vec3f> colours; // of the elements
    std::vector<Element> elements;
    double highlight = 0; // how strongly the metal shines
};

inline constexpr int designsPerFamily = 3;

// The index-th design of the set the seed gives; every index its own design.
CapDesign capDesign(std::uint32_t seed, int index);

// The cap as the collection would hold it: cut out square with 4 % of the diameter around it,
// straight RGBA with the outside transparent, `side` pixels a side.
cv::Mat capPicture(const CapDesign& design, int side);

enum class PhotoGround { Grey, White, Dark, Blue, Wood };

// How a collector photographs one cap with a phone.
struct PhotoSetup {
    cv::Size size{640, 480};
    double turn = 0;          // radians
    double scale = 1;         // 1: the cap 40 % of the photo's shorter side across
    cv::Point2d offset{0, 0}; // of the cap's centre, in shares of the photo's width and height
    double brightness = 1;    // factor on every pixel
    double blur = 0;          // sigma in pixels of the photo
    PhotoGround ground = PhotoGround::Grey;
    int jpegQuality = 0;    // 0: not compressed
    std::uint32_t seed = 1; // the ground's grain and the sensor's
};

// Every condition drawn at random within what a collector's photo shows: any turn, 0.5 to 2
// times the size, up to 10 % off centre, ±25 % brightness, a blur of about a pixel, JPEG at 70.
PhotoSetup randomPhotoSetup(std::uint32_t seed);

// An 8-bit RGB photo of the cap as set up.
cv::Mat capPhoto(const CapDesign& design, const PhotoSetup& setup);

// The true outline of the cap on that photo: centre and radius in pixels.
cv::Vec3d capOnPhoto(const PhotoSetup& setup);

// The RGB image after compressing it as JPEG of that quality and decoding it again.
cv::Mat throughJpeg(const cv::Mat& rgb, int quality);

} // namespace dovra::scan::generated
