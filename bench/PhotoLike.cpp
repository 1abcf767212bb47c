// SPDX-License-Identifier: GPL-3.0-or-later
#include "PhotoLike.h"

#include <algorithm>
#include <cmath>

namespace dovra::bench {

// Each pixel advances `grain` one step, so a row's noise depends on every pixel before it; calling
// this for rows 0, 1, 2… in order with one shared `grain` gives the same picture as photoLike.
void photoLikeRow(int y, int width, int height, std::uint32_t& grain, QRgb* line) {
    const double v = y / double(height);
    for (int x = 0; x < width; ++x) {
        // Linear congruential step; unsigned arithmetic wraps modulo 2^32 by the language's rules.
        grain = grain * 1664525u + 1013904223u;
        // The top four bits, 0 to 15, become a channel offset of -8 to +7; for example, grain >>
        // 28 == 3 gives -5.
        const int offset = static_cast<int>(grain >> 28) - 8;
        const double u = x / double(width);
        const auto channel = [&](double shade) {
            // The clamp keeps dark and bright shades in range: shade 0.0 with offset -8 gives 0
            // rather than -8.
            return std::clamp(static_cast<int>(shade * 255) + offset, 0, 255);
        };
        line[x] = qRgb(channel(0.5 + 0.4 * std::sin(6 * u + 2 * v)),
                       channel(0.5 + 0.4 * std::cos(4 * v - 3 * u)),
                       channel(0.3 + 0.3 * std::sin(9 * u * v)));
    }
}

QImage photoLike(int width, int height) {
    // Format_RGB32 stores one QRgb per pixel, which is what lets each scan line be handed to
    // photoLikeRow as a QRgb array.
    QImage picture(width, height, QImage::Format_RGB32);
    std::uint32_t grain = photoLikeGrainSeed;
    for (int y = 0; y < height; ++y) {
        photoLikeRow(y, width, height, grain, reinterpret_cast<QRgb*>(picture.scanLine(y)));
    }
    return picture;
}

} // namespace dovra::bench
