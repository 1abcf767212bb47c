// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "scan/ScanImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace dovra::scan {

// A view of straight (not premultiplied) 8-bit RGBA pixels, as cropCap makes them: the
// transparent outside tells where the cap lies.
struct RgbaImage {
    const std::uint8_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
};

// What a cap's picture looks like, in few enough bytes to hold a hundred thousand in memory and
// compare them all while the user waits. The same whether the cap is turned, large or small in
// the picture, a little brighter or darker, blurred or JPEG-compressed (docs/scan.md).
inline constexpr std::size_t signatureBytes = 176;
using CapSignature = std::array<std::uint8_t, signatureBytes>;

// The one cap on a photo whose ground (a table, a sheet of paper, wood) shows at its borders;
// nothing when no shape stands out of that ground. Throws nothing.
std::optional<CapCircle> findLoneCap(const ScanImage& photo);

// The signature of the cap inside `cap`; nothing for an unusable image or circle.
std::optional<CapSignature> signatureOf(const ScanImage& image, const CapCircle& cap);

// A collection's picture: usually the cap cut out square with little around it, maybe a photo.
// Where no cap stands out of the picture's borders, the circle filling the square is taken.
std::optional<CapSignature> storedSignature(const ScanImage& picture);
// A cut-out whose outside is transparent: what is opaque is the cap.
std::optional<CapSignature> storedSignature(const RgbaImage& picture);

// A photo of one cap lying somewhere near the middle, at any size, on a plain or wooden ground.
std::optional<CapSignature> photoSignature(const ScanImage& photo);

// 0 for equal signatures, growing as the pictures differ.
int signatureDistance(const CapSignature& a, const CapSignature& b);

// A distance shown as a likeness from 0 (nothing alike) to 100 (the same picture).
int similarityOf(int distance);

} // namespace dovra::scan
