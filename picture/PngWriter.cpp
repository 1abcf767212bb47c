// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngWriter.h"

#include <csetjmp>
#include <limits>
#include <new>
#include <png.h>
#include <stdexcept>
#include <zlib.h>

namespace dovra::picture {
namespace {

void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* bytes = static_cast<QByteArray*>(png_get_io_ptr(png));
    // No exception may cross libpng's C frames, and no jump may leave a handler: a failed
    // append becomes libpng's own error once the handler is done.
    bool appended = true;
    try {
        bytes->append(reinterpret_cast<const char*>(data), qsizetype(length));
    } catch (const std::bad_alloc&) {
        appended = false;
    }
    if (!appended) {
        png_error(png, "out of memory");
    }
}

void flushNothing(png_structp) {}

[[noreturn]] void jumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: this frame holds no C++ objects a jump would skip, and
// what it writes into is owned by the caller.
[[gnu::noinline]] bool writeRows(png_structp png, png_infop info, const std::uint8_t* rgba,
                                 int width, int height) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_write_info(png, info);
    const std::size_t stride = std::size_t(width) * 4;
    for (int row = 0; row < height; ++row) {
        png_write_row(png, rgba + stride * std::size_t(row));
    }
    png_write_end(png, info);
    return true;
}

struct WriteStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

} // namespace

QByteArray encodeRgbaPng(const std::uint8_t* rgba, int width, int height) {
    // PNG allows sides up to 2^31 - 1; libpng's row buffers want the row's bytes to fit too.
    if (rgba == nullptr || width <= 0 || height <= 0 ||
        width > std::numeric_limits<int>::max() / 4 - 1) {
        throw std::invalid_argument("no picture to write");
    }
    QByteArray bytes;
    WriteStruct write;
    write.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (write.png == nullptr) {
        throw std::bad_alloc();
    }
    write.info = png_create_info_struct(write.png);
    if (write.info == nullptr) {
        throw std::bad_alloc();
    }
    png_set_write_fn(write.png, &bytes, appendBytes, flushNothing);
    if (!writeRows(write.png, write.info, rgba, width, height)) {
        // Nothing but memory can fail: the bytes go to memory and the sizes were checked.
        throw std::bad_alloc();
    }
    return bytes;
}

} // namespace dovra::picture
