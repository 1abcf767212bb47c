// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngDecoder.h"

#include "PictureScaling.h"
#include "PngReading.h"

#include <QIODevice>
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <new>
#include <vector>

namespace dovra::picture {
namespace {

using namespace pngread;

// Adam7: the first row and the row step of each pass.
constexpr png_uint_32 kPassFirstRow[7] = {0, 0, 4, 0, 2, 0, 1};
constexpr png_uint_32 kPassRowStep[7] = {8, 8, 8, 4, 4, 2, 2};

// The row handed to libpng and not yet summed; plain data that outlives a jump.
struct Pending {
    png_uint_32 row;
    bool active;
};

void streamAllRows(png_structp png, const Layout* layout, std::uint32_t* row,
                   ScaledPictureSums* sums, Pending* pending) {
    const png_uint_32 width = layout->width;
    if (layout->passes == 1) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            row[0] = kUnwritten;
            *pending = {y, true};
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            pending->active = false;
            sums->addRow(static_cast<int>(y), row);
        }
        return;
    }
    for (int pass = 0; pass < layout->passes; ++pass) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            // libpng still wants to be asked for the rows a pass skips, and writes nothing.
            if (y < kPassFirstRow[pass] || (y - kPassFirstRow[pass]) % kPassRowStep[pass] != 0) {
                png_read_row(png, nullptr, nullptr);
                continue;
            }
            std::fill(row, row + width, kUnwritten);
            *pending = {y, true};
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
            pending->active = false;
            sums->addRow(static_cast<int>(y), row);
        }
    }
}

// Calls into libpng after setjmp, by the rules in PngReading.h.
[[gnu::noinline]] void streamRows(png_structp png, const Layout* layout, std::uint32_t* row,
                                  ScaledPictureSums* sums, Pending* pending) {
    if (setjmp(png_jmpbuf(png))) {
        return;
    }
    streamAllRows(png, layout, row, sums, pending);
}

// libpng writes a row in one piece, every pixel it writes with alpha 0xFF, or not at all.
bool rowWritten(const Layout& layout, const std::uint32_t* row) {
    if (layout.passes == 1) {
        return row[0] != kUnwritten;
    }
    return std::any_of(row, row + layout.width, [](std::uint32_t p) { return p != kUnwritten; });
}

} // namespace

bool hasPngSignature(QByteArrayView head) {
    return head.size() >= 8 &&
           png_sig_cmp(reinterpret_cast<png_const_bytep>(head.data()), 0, 8) == 0;
}

QImage decodeScaledPng(QIODevice& device, std::int64_t maxPixels, ScaledSize size) {
    ReadStruct read;
    Source source{&device, false, false};
    Layout layout{};
    const Header header = start(read, source, maxPixels, layout);
    if (header == Header::Unreadable) {
        return {};
    }
    try {
        ScaledPictureSums sums(static_cast<int>(layout.width), static_cast<int>(layout.height),
                               size);
        if (header == Header::Readable) {
            std::vector<std::uint32_t> row(layout.width);
            Pending pending{0, false};
            streamRows(read.png, &layout, row.data(), &sums, &pending);
            if (pending.active && rowWritten(layout, row.data())) {
                sums.addRow(static_cast<int>(pending.row), row.data());
            }
        }
        return sums.picture();
    } catch (const std::bad_alloc&) {
        return {};
    }
}

} // namespace dovra::picture
