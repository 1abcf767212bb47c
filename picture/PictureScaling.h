// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QSize>
#include <cstdint>
#include <vector>

namespace dovra::picture {

// Every loaded picture is shown at this width and height.
inline constexpr int kPictureSize = 205;

// The size a picture is scaled to, decided once its own size is known.
class ScaledSize {
public:
    // Every picture to exactly this size, width and height scaled apart: the preview's way.
    static constexpr ScaledSize exactly(QSize size) { return ScaledSize(size, false); }
    // The largest size inside the box with the picture's own aspect, at least a pixel on each
    // side; a picture that fits the box keeps its own size, as enlarging adds nothing.
    static constexpr ScaledSize within(QSize box) { return ScaledSize(box, true); }

    QSize of(QSize source) const;

private:
    constexpr ScaledSize(QSize box, bool keepAspect) : box_(box), keepAspect_(keepAspect) {}
    QSize box_;
    bool keepAspect_;
};

inline constexpr ScaledSize kPreviewSize = ScaledSize::exactly(QSize(kPictureSize, kPictureSize));

// The picture as opaque RGB32 holding the colour stored in each pixel: an alpha channel is
// dropped, not blended, so a fully transparent pixel keeps the colour the file gave it.
// Premultiplied pictures are unpremultiplied first, as far as their precision allows.
QImage withStoredColours(const QImage& picture);

// Stretches the picture to kPictureSize x kPictureSize, width and height independently: each
// target pixel is the average of the source area it covers, weighted by how much of each
// source pixel lies inside it. Alpha plays no part; the result is opaque RGB32. A picture of
// that size already comes back with the same pixels, a null picture stays null, and when the
// target cannot be allocated the picture comes back as it is.
QImage scaleToPictureSize(const QImage& picture);

// The area average of a picture that arrives row by row, in any order, at the size `size` gives
// it: decoders add each row as they finish it, so no picture is ever held whole. Memory grows
// with the target's pixels plus a few bytes per source column. A row never added counts as
// black; a pixel counts by its low three bytes, so alpha plays no part and a zero pixel is black.
class ScaledPictureSums {
public:
    // Throws std::bad_alloc when even the sums cannot be had.
    ScaledPictureSums(int sourceWidth, int sourceHeight, ScaledSize size = kPreviewSize);

    // Adds source row y (0 at the top) of sourceWidth pixels.
    void addRow(int y, const QRgb* row) { addRow(y, row, 0, sourceWidth_); }
    // The same for a row that is black (zero) outside the pixels from..to-1, at a cost that
    // follows those pixels rather than the width.
    void addRow(int y, const QRgb* row, int from, int to);

    // Opaque RGB32 at the target size; null when it cannot be allocated.
    QImage picture() const;

private:
    struct Coverage {
        std::vector<int> first;             // first source pixel of each target pixel
        std::vector<int> offset;            // where its weights start in `weights`
        std::vector<std::uint32_t> weights; // overlap of each covered source pixel, in units
    };
    static Coverage coverage(int sourceCount, int targetCount);

    int sourceWidth_;
    int sourceHeight_;
    QSize target_;
    Coverage columns_;
    std::vector<std::uint64_t> rowSums_; // the colour sums of one source row, per target column
    std::vector<std::uint64_t> sums_;    // per target pixel and channel
    std::uint64_t area_;
};

} // namespace dovra::picture
