// SPDX-License-Identifier: GPL-3.0-or-later
#include "WholePngDecoder.h"

#include "picture/PngReading.h"

#include <QIODevice>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace dovra::reference {
namespace {

using namespace picture::pngread;

// Where the row reading has got to; plain data that outlives a jump. A row is marked before
// libpng is asked for it: one store per row, where blackening every row in advance would cost a
// second pass over the whole picture.
struct Progress {
    png_uint_32 row; // the row being read; every row above it holds decoded pixels
    bool marked;     // that row carries kUnwritten in its first pixel
};

std::uint32_t* pixels(unsigned char* bits, std::ptrdiff_t bytesPerLine, png_uint_32 y) {
    return reinterpret_cast<std::uint32_t*>(bits + static_cast<std::ptrdiff_t>(y) * bytesPerLine);
}

void blacken(std::uint32_t* row, png_uint_32 width) {
    for (png_uint_32 x = 0; x < width; ++x) {
        row[x] = 0xFF000000;
    }
}

void readAllRows(png_structp png, unsigned char* bits, std::ptrdiff_t bytesPerLine,
                 const Layout* layout, Progress* progress) {
    if (layout->passes == 1) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            std::uint32_t* row = pixels(bits, bytesPerLine, y);
            row[0] = kUnwritten;
            *progress = {y, true};
            png_read_row(png, reinterpret_cast<png_bytep>(row), nullptr);
        }
        *progress = {layout->height, false};
        return;
    }
    // Interlaced pictures are read pass by pass into the same rows; libpng writes only the
    // pixels of the current pass, so a row keeps what the earlier passes gave it, and the
    // pixels still to come must be black from the start.
    for (png_uint_32 y = 0; y < layout->height; ++y) {
        blacken(pixels(bits, bytesPerLine, y), layout->width);
    }
    *progress = {layout->height, false};
    for (int pass = 0; pass < layout->passes; ++pass) {
        for (png_uint_32 y = 0; y < layout->height; ++y) {
            png_read_row(png, reinterpret_cast<png_bytep>(pixels(bits, bytesPerLine, y)), nullptr);
        }
    }
}

// Calls into libpng after setjmp, by the rules in PngReading.h. Rows decoded before an error
// stay in `bits`, and `progress` tells how far that got. In an
// interlaced picture that means every pixel of the passes completed before the damage and the
// pixels of the rows of the current pass decoded before it: a coarse version of the picture
// on black, exactly what had been decoded.
[[gnu::noinline]] void readRows(png_structp png, unsigned char* bits, std::ptrdiff_t bytesPerLine,
                                const Layout* layout, Progress* progress) {
    if (setjmp(png_jmpbuf(png))) {
        return;
    }
    readAllRows(png, bits, bytesPerLine, layout, progress);
}

// Touching the fresh pages of a large picture for the first time costs more than decoding
// into them; in huge pages, where the system grants them, it costs a fraction.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

QImage allocatePicture(png_uint_32 width, png_uint_32 height) {
    const auto bytesPerLine = static_cast<qsizetype>(width) * 4;
    const std::size_t bytes = static_cast<std::size_t>(bytesPerLine) * height;
    if (bytes < 4 * kHugePage) {
        return QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    }
    const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* memory = std::aligned_alloc(kHugePage, rounded);
    if (memory == nullptr) {
        return {};
    }
    madvise(memory, rounded, MADV_HUGEPAGE);
    return QImage(
        static_cast<uchar*>(memory), static_cast<int>(width), static_cast<int>(height),
        bytesPerLine, QImage::Format_RGB32, [](void* block) { std::free(block); }, memory);
}

} // namespace

QImage decodePng(QIODevice& device, std::int64_t maxPixels) {
    ReadStruct read;
    Source source{&device, false, false};
    Layout layout{};
    const Header header = start(read, source, maxPixels, layout);
    if (header == Header::Unreadable) {
        return {};
    }
    QImage picture = allocatePicture(layout.width, layout.height);
    if (picture.isNull()) {
        return {};
    }
    unsigned char* bits = picture.bits();
    Progress progress{0, false};
    if (header == Header::Readable) {
        readRows(read.png, bits, picture.bytesPerLine(), &layout, &progress);
    }
    png_uint_32 firstBlack = progress.row;
    if (progress.marked && pixels(bits, picture.bytesPerLine(), firstBlack)[0] != kUnwritten) {
        ++firstBlack; // libpng wrote the row, then failed at the end of the image data
    }
    for (png_uint_32 y = firstBlack; y < layout.height; ++y) {
        blacken(pixels(bits, picture.bytesPerLine(), y), layout.width);
    }
    return picture;
}

} // namespace dovra::reference
