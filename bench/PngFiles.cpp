// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngFiles.h"

#include "PhotoLike.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <zlib.h>

// libpng reports errors by longjmp: the functions that call setjmp hold no C++ objects, and
// what they allocate belongs to the caller, whose frame a jump leaves alone.

namespace dovra::bench {
namespace {

// Owns the single row buffer in the caller's frame, so it is freed when the caller returns even if
// libpng jumps out of readAll or writeAll midway.
struct Row {
    unsigned char* bytes = nullptr;
    ~Row() { std::free(bytes); }
};

// Returns false when libpng reports an error and jumps back to the setjmp below.
[[gnu::noinline]] bool readAll(png_structp png, png_infop info, std::FILE* file, Row* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    const int colourType = png_get_color_type(png, info);
    // Together these transforms turn any PNG (palette, grey, 16-bit or with alpha) into four bytes
    // per pixel in the order B, G, R, 0xFF.
    png_set_expand(png);
    png_set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Interlaced files need every row read once per pass; for a file that is not interlaced this
    // is 1.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Read after png_read_update_info, so the size already counts the transforms: four bytes per
    // pixel.
    row->bytes = static_cast<unsigned char*>(std::malloc(png_get_rowbytes(png, info)));
    const png_uint_32 height = png_get_image_height(png, info);
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            // Every row lands in the same buffer and is then dropped; only the cost of decoding is
            // measured.
            png_read_row(png, row->bytes, nullptr);
        }
    }
    png_read_end(png, nullptr);
    return true;
}

[[gnu::noinline]] bool writeAll(png_structp png, png_infop info, std::FILE* file, int width,
                                int height, Row* row) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    // Written fast: at the default level, compressing 600 MB takes minutes, and a reader
    // inflates every level at about the same speed.
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_set_bgr(png);
    png_set_filler(png, 0, PNG_FILLER_AFTER); // QRgb's fourth byte, left out of the file
    // Computed in size_t so that a width near the int limit, times 4, does not overflow int.
    row->bytes = static_cast<unsigned char*>(std::malloc(std::size_t(width) * 4));
    // Starting from the seed makes the rows equal to those of photoLike(width, height).
    std::uint32_t grain = photoLikeGrainSeed;
    for (int y = 0; y < height; ++y) {
        photoLikeRow(y, width, height, grain, reinterpret_cast<QRgb*>(row->bytes));
        png_write_row(png, row->bytes);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool decodeWithLibpng(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Row row;
    // readAll runs only when both libpng structures were created.
    const bool read = png && info && readAll(png, info, file, &row);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}

bool writeLargePng(const std::string& path, int width, int height) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Row row;
    const bool written = png && info && writeAll(png, info, file, width, height, &row);
    png_destroy_write_struct(&png, &info);
    // The fclose result is checked as well, since buffered data may fail to reach the disk only
    // when the file is closed.
    return std::fclose(file) == 0 && written;
}

} // namespace dovra::bench
