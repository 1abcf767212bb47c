// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <cstdint>

namespace dovra::bench {

// A picture of the given size with smooth shading and fine grain, so that it compresses about as
// badly as a photo does.
QImage photoLike(int width, int height);

// Row y of such a picture, for pictures too large to hold: `grain` carries the grain from one
// row to the next and starts at photoLikeGrainSeed, so the rows in order make photoLike's
// picture.
inline constexpr std::uint32_t photoLikeGrainSeed = 12345;
void photoLikeRow(int y, int width, int height, std::uint32_t& grain, QRgb* line);

} // namespace dovra::bench
