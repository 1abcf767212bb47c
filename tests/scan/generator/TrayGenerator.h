// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace dovra::scan::generated {

// What lies under and between the caps.
enum class Ground { Grey, White, Black, Blue, Wood };
// The caps' base colours: any, or all of them white or black (a white cap on white ground is
// the hard case of a scan).
enum class CapColours { Mixed, White, Black };

struct TraySetup {
    std::uint32_t seed = 1;
    // The flatbed's resolution, or for a photo the resolution the tray is shown at.
    double dotsPerInch = 150;
    int rows = 10;
    int columns = 7;
    Ground ground = Ground::Grey;
    CapColours colours = CapColours::Mixed;
    bool gridLines = false;  // the walls of the tray's compartments
    bool shadows = false;    // each cap casts a soft shadow to one side
    bool touching = false;   // compartments no wider than the caps, so neighbours touch
    bool mixedSizes = false; // 26 mm and 29 mm caps side by side
    // A phone photo: the tray on a table, turned and tilted by up to this many degrees, with
    // uneven light. 0 is a flatbed scan of A4.
    double photoTiltDegrees = 0;
};

// An image of 8-bit RGB with the caps' true outlines, in the order they were laid out (row by
// row); the same setup gives the same image.
struct GeneratedTray {
    cv::Mat rgb;
    std::vector<CapCircle> caps;
};

GeneratedTray generateTray(const TraySetup& setup);

// The view findCaps and cropCap take of such an image.
ScanImage viewOf(const cv::Mat& rgb);

} // namespace dovra::scan::generated
