// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureScaling.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

namespace dovra::picture {

// Lengths are counted in units in which a source pixel is `targetCount` long and a target pixel
// `sourceCount` long, so both axes span sourceCount * targetCount units and every overlap is a
// whole number: the average is exact, whatever order the rows come in.
ScaledPictureSums::Coverage ScaledPictureSums::coverage(int sourceCount, int targetCount) {
    Coverage c;
    c.first.resize(static_cast<std::size_t>(targetCount));
    c.offset.resize(static_cast<std::size_t>(targetCount) + 1);
    c.weights.reserve(static_cast<std::size_t>(sourceCount) +
                      static_cast<std::size_t>(targetCount));
    const auto source = static_cast<std::uint64_t>(sourceCount);
    const auto target = static_cast<std::uint64_t>(targetCount);
    for (std::uint64_t t = 0; t < target; ++t) {
        const std::uint64_t begin = t * source;
        const std::uint64_t end = begin + source;
        const std::uint64_t firstPixel = begin / target;
        const std::uint64_t lastPixel = (end - 1) / target;
        c.first[t] = static_cast<int>(firstPixel);
        c.offset[t] = static_cast<int>(c.weights.size());
        for (std::uint64_t s = firstPixel; s <= lastPixel; ++s) {
            const std::uint64_t from = std::max(begin, s * target);
            const std::uint64_t to = std::min(end, (s + 1) * target);
            c.weights.push_back(static_cast<std::uint32_t>(to - from));
        }
    }
    c.offset[target] = static_cast<int>(c.weights.size());
    return c;
}

QSize ScaledSize::of(QSize source) const {
    if (!keepAspect_ || source.isEmpty()) {
        return box_;
    }
    if (source.width() <= box_.width() && source.height() <= box_.height()) {
        return source;
    }
    // The side that meets the box's edge takes its length; the other follows, rounded.
    const auto width = static_cast<std::int64_t>(source.width());
    const auto height = static_cast<std::int64_t>(source.height());
    if (width * box_.height() >= height * box_.width()) {
        const auto scaled = (height * box_.width() + width / 2) / width;
        return {box_.width(), static_cast<int>(std::max<std::int64_t>(scaled, 1))};
    }
    const auto scaled = (width * box_.height() + height / 2) / height;
    return {static_cast<int>(std::max<std::int64_t>(scaled, 1)), box_.height()};
}

ScaledPictureSums::ScaledPictureSums(int sourceWidth, int sourceHeight, ScaledSize size)
    : sourceWidth_(sourceWidth), sourceHeight_(sourceHeight),
      target_(size.of(QSize(sourceWidth, sourceHeight))),
      columns_(coverage(sourceWidth, target_.width())),
      rowSums_(3 * static_cast<std::size_t>(target_.width())),
      sums_(3 * static_cast<std::size_t>(target_.width()) *
            static_cast<std::size_t>(target_.height())),
      area_(std::uint64_t(sourceWidth) * std::uint64_t(sourceHeight)) {}

namespace {

std::uint32_t red(QRgb colour) {
    return (colour >> 16) & 0xFFu;
}
std::uint32_t green(QRgb colour) {
    return (colour >> 8) & 0xFFu;
}
std::uint32_t blue(QRgb colour) {
    return colour & 0xFFu;
}

} // namespace

void ScaledPictureSums::addRow(int y, const QRgb* row, int from, int to) {
    if (from >= to) {
        return;
    }
    // The target columns that the pixels from..to-1 fall into; the others sum to zero.
    const int columns = target_.width();
    const auto width = static_cast<std::uint64_t>(sourceWidth_);
    const auto firstColumn = static_cast<int>(static_cast<std::uint64_t>(from) *
                                              static_cast<std::uint64_t>(columns) / width);
    const auto lastColumn = static_cast<int>(
        (static_cast<std::uint64_t>(to) * static_cast<std::uint64_t>(columns) - 1) / width);
    if (firstColumn > 0 || lastColumn < columns - 1) {
        std::fill(rowSums_.begin(), rowSums_.end(), 0);
    }
    for (int t = firstColumn; t <= lastColumn; ++t) {
        const QRgb* pixel = row + columns_.first[t];
        const std::uint32_t* weight = columns_.weights.data() + columns_.offset[t];
        const int last = columns_.offset[t + 1] - columns_.offset[t] - 1;
        std::uint64_t r = std::uint64_t{red(pixel[0])} * weight[0];
        std::uint64_t g = std::uint64_t{green(pixel[0])} * weight[0];
        std::uint64_t b = std::uint64_t{blue(pixel[0])} * weight[0];
        if (last > 0) {
            // Only the two border pixels are covered in part; those between lie wholly inside
            // the target pixel and weigh `columns` each, so they are added plainly first.
            std::uint32_t innerR = 0;
            std::uint32_t innerG = 0;
            std::uint32_t innerB = 0;
            for (int i = 1; i < last; ++i) {
                innerR += red(pixel[i]);
                innerG += green(pixel[i]);
                innerB += blue(pixel[i]);
            }
            const auto inner = static_cast<std::uint64_t>(columns);
            r += std::uint64_t{innerR} * inner + std::uint64_t{red(pixel[last])} * weight[last];
            g += std::uint64_t{innerG} * inner + std::uint64_t{green(pixel[last])} * weight[last];
            b += std::uint64_t{innerB} * inner + std::uint64_t{blue(pixel[last])} * weight[last];
        }
        rowSums_[3 * t] = r;
        rowSums_[3 * t + 1] = g;
        rowSums_[3 * t + 2] = b;
    }
    // The source row covers one target row, or two when it straddles their border, or several
    // when the picture is enlarged.
    const auto target = static_cast<std::uint64_t>(target_.height());
    const auto source = static_cast<std::uint64_t>(sourceHeight_);
    const std::uint64_t begin = static_cast<std::uint64_t>(y) * target;
    const std::uint64_t end = begin + target;
    for (std::uint64_t t = begin / source; t < target && t * source < end; ++t) {
        const std::uint64_t weight = std::min(end, (t + 1) * source) - std::max(begin, t * source);
        std::uint64_t* sums = sums_.data() + rowSums_.size() * t;
        for (std::size_t k = 0; k < rowSums_.size(); ++k) {
            sums[k] += rowSums_[k] * weight;
        }
    }
}

QImage ScaledPictureSums::picture() const {
    QImage target(target_, QImage::Format_RGB32);
    if (target.isNull()) {
        return {};
    }
    const std::uint64_t* sums = sums_.data();
    for (int y = 0; y < target_.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(target.scanLine(y));
        for (int x = 0; x < target_.width(); ++x, sums += 3) {
            const auto average = [&](int channel) {
                return static_cast<int>((sums[channel] + area_ / 2) / area_);
            };
            out[x] = qRgb(average(0), average(1), average(2));
        }
    }
    return target;
}

QImage withStoredColours(const QImage& picture) {
    switch (picture.format()) {
    case QImage::Format_Invalid:
        return {};
    case QImage::Format_RGB32:
        return picture;
    case QImage::Format_ARGB32:
        // Qt turns ARGB32 into RGB32 by setting every alpha byte to 0xFF, colours untouched.
        return picture.convertToFormat(QImage::Format_RGB32);
    default:
        // Other formats go through ARGB32, which holds stored colours unpremultiplied; a
        // direct conversion to RGB32 may blend with black or leave alpha bytes behind.
        return picture.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGB32);
    }
}

QImage scaleToPictureSize(const QImage& picture) {
    if (picture.isNull()) {
        return {};
    }
    if (picture.size() == QSize(kPictureSize, kPictureSize)) {
        return withStoredColours(picture);
    }
    // RGB32 and ARGB32 keep the stored colours in the low three bytes of each pixel already.
    const bool direct =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage source = direct ? picture : withStoredColours(picture);
    if (source.isNull()) {
        return {};
    }
    QImage target;
    try {
        ScaledPictureSums sums(source.width(), source.height());
        for (int y = 0; y < source.height(); ++y) {
            sums.addRow(y, reinterpret_cast<const QRgb*>(source.constScanLine(y)));
        }
        target = sums.picture();
    } catch (const std::bad_alloc&) {
    }
    return target.isNull() ? picture : target;
}

} // namespace dovra::picture
