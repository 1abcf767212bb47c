// SPDX-License-Identifier: GPL-3.0-or-later
#include "scan/CapSignature.h"

#include "CapGenerator.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <opencv2/imgproc.hpp>
#include <ostream>

namespace dovra::scan {
namespace {

using generated::CapDesign;
using generated::PhotoGround;
using generated::PhotoSetup;

constexpr std::uint32_t seed = 3;

ScanImage viewOf(const cv::Mat& rgb) {
    return {rgb.data, rgb.cols, rgb.rows, static_cast<std::ptrdiff_t>(rgb.step)};
}

RgbaImage rgbaViewOf(const cv::Mat& rgba) {
    return {rgba.data, rgba.cols, rgba.rows, static_cast<std::ptrdiff_t>(rgba.step)};
}

// A design whose cap is all but the colour of the ground it is photographed on.
CapDesign inColour(cv::Vec3f base) {
    CapDesign design = generated::capDesign(seed, 0);
    design.base = base;
    return design;
}

struct Finding {
    const char* name;
    cv::Vec3f base;
    PhotoGround ground;
    double scale;
    cv::Point2d offset;
};

void PrintTo(const Finding& f, std::ostream* out) {
    *out << f.name;
}

const Finding findings[] = {
    {"red cap on grey", {200, 30, 35}, PhotoGround::Grey, 1, {0, 0}},
    {"white cap on white, small, off centre",
     {240, 240, 236},
     PhotoGround::White,
     0.5,
     {0.1, -0.1}},
    {"black cap on dark, large", {25, 25, 28}, PhotoGround::Dark, 2, {-0.1, 0.1}},
    {"brown cap on wood, small", {160, 115, 70}, PhotoGround::Wood, 0.5, {0.1, 0.1}},
    {"silver cap on grey, off centre", {180, 180, 176}, PhotoGround::Grey, 1, {-0.1, -0.1}},
    {"blue cap on blue, large", {45, 75, 140}, PhotoGround::Blue, 2, {0.1, 0.1}},
};

class LoneCap : public testing::TestWithParam<Finding> {};

// The signature samples the disc in rings of an eighth of the radius: a circle off by more than
// a few hundredths would move the print from one ring into the next.
TEST_P(LoneCap, IsFoundWithinThreeHundredthsOfItsRadius) {
    const Finding& f = GetParam();
    PhotoSetup setup = generated::randomPhotoSetup(11);
    setup.ground = f.ground;
    setup.scale = f.scale;
    setup.offset = f.offset;
    const cv::Mat photo = generated::capPhoto(inColour(f.base), setup);
    const cv::Vec3d truth = generated::capOnPhoto(setup);
    const std::optional<CapCircle> found = findLoneCap(viewOf(photo));
    ASSERT_TRUE(found);
    EXPECT_LE(std::hypot(found->x - truth[0], found->y - truth[1]), 0.03 * truth[2]);
    EXPECT_NEAR(found->radius, truth[2], 0.03 * truth[2]);
}

std::string findingName(const testing::TestParamInfo<Finding>& info) {
    std::string name;
    for (const char* at = info.param.name; *at; ++at) {
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(GeneratedPhotos, LoneCap, testing::ValuesIn(findings), findingName);

TEST(LoneCapAbsent, NothingOnAPlainOrABusyPhoto) {
    const cv::Mat plain(300, 400, CV_8UC3, cv::Scalar(120, 100, 80));
    EXPECT_FALSE(findLoneCap(viewOf(plain)));
    cv::Mat busy(300, 400, CV_8UC3);
    cv::randu(busy, 0, 255);
    EXPECT_FALSE(findLoneCap(viewOf(busy)));
}

TEST(CapSignature, UnusableImagesAndCirclesGiveNone) {
    const cv::Mat rgb(100, 100, CV_8UC3, cv::Scalar(90, 90, 90));
    const CapCircle inside{50, 50, 40};
    EXPECT_FALSE(signatureOf(ScanImage{}, inside));
    EXPECT_FALSE(signatureOf(ScanImage{rgb.data, 100, 100, 200}, inside)); // rows too short
    EXPECT_FALSE(signatureOf(viewOf(rgb), {50, 50, 0}));
    EXPECT_FALSE(signatureOf(viewOf(rgb), {50, 50, std::nan("")}));
    EXPECT_FALSE(signatureOf(viewOf(rgb), {500, 500, 40})); // beyond the image
    EXPECT_FALSE(signatureOf(viewOf(rgb), {50, 50, 1e9}));
    EXPECT_FALSE(storedSignature(RgbaImage{}));
    EXPECT_FALSE(photoSignature(viewOf(rgb)));
    EXPECT_TRUE(signatureOf(viewOf(rgb), inside));
}

// Turned by a quarter, every sample of the rings lands on a pixel the unturned picture had at
// another angle: only rounding may differ. A centre off by half a pixel would show here.
TEST(CapSignature, AQuarterTurnChangesNothing) {
    const cv::Mat rgba = generated::capPicture(generated::capDesign(seed, 4), 201);
    cv::Mat turned;
    cv::rotate(rgba, turned, cv::ROTATE_90_CLOCKWISE);
    const std::optional<CapSignature> a = storedSignature(rgbaViewOf(rgba));
    const std::optional<CapSignature> b = storedSignature(rgbaViewOf(turned));
    ASSERT_TRUE(a && b);
    EXPECT_LE(signatureDistance(*a, *b), 40);
}

// The same picture kept three ways: cut out with a transparent outside, flattened on white,
// and cut square right at the rim. Each lies nearer the cut-out than the cut-out's twins (the
// same design in other colours, the same colours with another text) do.
TEST(CapSignature, AStoredPictureIsTheSameCapHoweverItWasCut) {
    const int side = 240;
    const cv::Mat rgba = generated::capPicture(generated::capDesign(seed, 6), side);
    const std::optional<CapSignature> cutOut = storedSignature(rgbaViewOf(rgba));
    ASSERT_TRUE(cutOut);
    int nearestTwin = 1 << 30;
    for (int twin : {7, 8}) {
        const cv::Mat other = generated::capPicture(generated::capDesign(seed, twin), side);
        nearestTwin =
            std::min(nearestTwin, signatureDistance(*cutOut, *storedSignature(rgbaViewOf(other))));
    }
    cv::Mat onWhite(side, side, CV_8UC3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const cv::Vec4b p = rgba.at<cv::Vec4b>(y, x);
            const float a = p[3] / 255.0f;
            for (int c = 0; c < 3; ++c) {
                onWhite.at<cv::Vec3b>(y, x)[c] =
                    cv::saturate_cast<std::uint8_t>(p[c] * a + 255 * (1 - a));
            }
        }
    }
    const std::optional<CapSignature> flattened = storedSignature(viewOf(onWhite));
    // The margin of 4 % cut away: the cap's teeth touch the borders, and no ground shows.
    const int margin = int(std::lround(side * 0.04 / 1.08));
    const cv::Mat tight = onWhite(cv::Rect(margin, margin, side - 2 * margin, side - 2 * margin));
    const std::optional<CapSignature> cutTight = storedSignature(viewOf(tight.clone()));
    ASSERT_TRUE(flattened && cutTight);
    EXPECT_LT(signatureDistance(*cutOut, *flattened), nearestTwin / 3);
    EXPECT_LT(signatureDistance(*cutOut, *cutTight), nearestTwin / 3);
}

} // namespace
} // namespace dovra::scan
