// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a phone photo of a cap finds that cap's picture among a collection's: generated caps
// in families of near twins (other colours, another text), photographed under one condition per
// row of the table. Per row the right picture must come first in at least 90 % of the photos and
// among the first five in at least 98 %; the figures are printed for every row.
#include "CapGenerator.h"
#include "scan/CapSignature.h"
#include "scan/SignatureIndex.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <numbers>
#include <ostream>
#include <string>

namespace dovra::scan {
namespace {

using generated::PhotoGround;
using generated::PhotoSetup;

constexpr double leastFirst = 0.90;
constexpr double leastAmongFive = 0.98;
constexpr int pictures = 300; // a hundred families of three
constexpr int photosPerRow = 50;
constexpr int pictureSide = 240;
constexpr std::uint32_t seed = 7;

struct Case {
    const char* name;
    // What the photo goes through, from the setup with every condition at random.
    void (*condition)(PhotoSetup&);
};

// Only the turn at random, everything else as a photo at its best.
PhotoSetup plain(std::uint32_t photoSeed) {
    PhotoSetup setup = generated::randomPhotoSetup(photoSeed);
    setup.scale = 1;
    setup.offset = {0, 0};
    setup.brightness = 1;
    setup.blur = 0;
    setup.ground = PhotoGround::Grey;
    setup.jpegQuality = 0;
    return setup;
}

const Case cases[] = {
    {"turned", [](PhotoSetup&) {}},
    {"half the size", [](PhotoSetup& s) { s.scale = 0.5; }},
    {"twice the size", [](PhotoSetup& s) { s.scale = 2; }},
    {"10 % off centre",
     [](PhotoSetup& s) {
         s.offset = {s.turn < 3 ? 0.1 : -0.1, s.turn < 1.5 || s.turn > 4.5 ? 0.1 : -0.1};
     }},
    {"25 % darker", [](PhotoSetup& s) { s.brightness = 0.75; }},
    {"25 % brighter", [](PhotoSetup& s) { s.brightness = 1.25; }},
    {"a pixel of blur, JPEG 70",
     [](PhotoSetup& s) {
         s.blur = 1;
         s.jpegQuality = 70;
     }},
    {"white ground", [](PhotoSetup& s) { s.ground = PhotoGround::White; }},
    {"dark ground", [](PhotoSetup& s) { s.ground = PhotoGround::Dark; }},
    {"wooden ground", [](PhotoSetup& s) { s.ground = PhotoGround::Wood; }},
    {"half the size on wood, dark, blurred, JPEG 70",
     [](PhotoSetup& s) {
         s.scale = 0.5;
         s.ground = PhotoGround::Wood;
         s.brightness = 0.75;
         s.blur = 1.2;
         s.jpegQuality = 70;
     }},
    {"everything at random", nullptr},
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

ScanImage viewOf(const cv::Mat& rgb) {
    return {rgb.data, rgb.cols, rgb.rows, static_cast<std::ptrdiff_t>(rgb.step)};
}

class CapSignatureQuality : public testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        index_ = new SignatureIndex;
        for (int i = 0; i < pictures; ++i) {
            const cv::Mat rgba = generated::capPicture(generated::capDesign(seed, i), pictureSide);
            const std::optional<CapSignature> signature = storedSignature(
                RgbaImage{rgba.data, rgba.cols, rgba.rows, std::ptrdiff_t(rgba.step)});
            ASSERT_TRUE(signature) << "picture " << i;
            index_->insert(SignatureIndex::Key(i), *signature);
        }
    }
    static void TearDownTestSuite() {
        delete index_;
        index_ = nullptr;
    }
    static SignatureIndex* index_;
};

SignatureIndex* CapSignatureQuality::index_ = nullptr;

TEST_P(CapSignatureQuality, FindsThePhotographedCap) {
    ASSERT_EQ(index_->size(), std::size_t(pictures));
    const Case& c = GetParam();
    int first = 0, amongFive = 0, unfound = 0;
    for (int p = 0; p < photosPerRow; ++p) {
        // Spread over the families and over the members of each.
        const int truth = (p * 97 + 11) % pictures;
        const std::uint32_t photoSeed = 1000u * std::uint32_t(&c - cases) + std::uint32_t(p);
        PhotoSetup setup = c.condition ? plain(photoSeed) : generated::randomPhotoSetup(photoSeed);
        if (c.condition) {
            c.condition(setup);
        }
        const cv::Mat photo = generated::capPhoto(generated::capDesign(seed, truth), setup);
        const std::optional<CapSignature> signature = photoSignature(viewOf(photo));
        if (!signature) {
            ++unfound;
            continue;
        }
        const std::vector<SignatureIndex::Match> best = index_->search(*signature, 5);
        for (std::size_t rank = 0; rank < best.size(); ++rank) {
            if (best[rank].key == SignatureIndex::Key(truth)) {
                first += rank == 0;
                ++amongFive;
                break;
            }
        }
    }
    std::printf("%-48s first %d of %d (%.0f %%), among five %d (%.0f %%), no cap found %d\n",
                c.name, first, photosPerRow, 100.0 * first / photosPerRow, amongFive,
                100.0 * amongFive / photosPerRow, unfound);
    EXPECT_GE(first, leastFirst * photosPerRow - 1e-9);
    EXPECT_GE(amongFive, leastAmongFive * photosPerRow - 1e-9);
}

std::string caseName(const testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* at = info.param.name; *at; ++at) {
        name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(GeneratedCaps, CapSignatureQuality, testing::ValuesIn(cases), caseName);

} // namespace
} // namespace dovra::scan
