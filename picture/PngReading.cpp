// SPDX-License-Identifier: GPL-3.0-or-later
#include "PngReading.h"

#include <QIODevice>
#include <csetjmp>

namespace dovra::picture::pngread {
namespace {

constexpr png_uint_32 kChunkIHDR = 0x49484452;
constexpr png_uint_32 kChunkIEND = 0x49454E44;

// libpng's own row buffers grow with the width, so each side is bounded on its own as well
// as the pixel count.
constexpr png_uint_32 kMaxSide = 1'000'000;
// Ancillary chunks are skipped, never stored, so this bounds the few chunks libpng keeps and
// refuses absurd chunk lengths, while large metadata blocks of ordinary photos still pass.
constexpr png_alloc_size_t kMaxChunkBytes = 32 * 1024 * 1024;
constexpr png_uint_32 kMaxStoredChunks = 32;

void readFromDevice(png_structp png, png_bytep data, size_t length) {
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    const bool chunkStart = (png_get_io_state(png) & PNG_IO_MASK_LOC) == PNG_IO_CHUNK_HDR;
    // libpng asks for the next chunk only after it has handled the previous one.
    if (chunkStart && png_get_io_chunk_type(png) == kChunkIHDR) {
        source->headerAccepted = true;
    }
    const auto wanted = static_cast<qint64>(length);
    if (source->device->read(reinterpret_cast<char*>(data), wanted) != wanted) {
        source->endedAtChunkStart = chunkStart;
        png_error(png, "file ends early");
    }
}

[[noreturn]] void jumpOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void configure(png_structp png) {
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_chunk_cache_max(png, kMaxStoredChunks);
    // Nothing but the pixels matters here: skip every ancillary chunk, tRNS included, so that
    // palette expansion cannot turn a transparency chunk into an alpha channel.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte transparency[] = {'t', 'R', 'N', 'S', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, transparency, 1);
    png_set_benign_errors(png, 1);
}

// Every pixel becomes four bytes B, G, R, 0xFF: the memory layout of QImage::Format_RGB32.
void requestRgb32(png_structp png, png_infop info) {
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (depth == 16) {
        png_set_scale_16(png);
    }
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) {
        png_set_gray_to_rgb(png);
    }
    if ((colourType & PNG_COLOR_MASK_ALPHA) != 0) {
        png_set_strip_alpha(png);
    }
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
}

// Reads everything up to the image data and sets up the transformations.
[[gnu::noinline]] Header readHeader(png_structp png, png_infop info, const Source* source,
                                    std::int64_t maxPixels, Layout* layout) {
    if (setjmp(png_jmpbuf(png))) {
        // The file ended, or its end chunk came, where the image data should have begun: the
        // image data is missing, which counts as damaged image data, not as a bad header.
        if (source->headerAccepted &&
            (source->endedAtChunkStart || png_get_io_chunk_type(png) == kChunkIEND)) {
            layout->width = png_get_image_width(png, info);
            layout->height = png_get_image_height(png, info);
            layout->passes = 0;
            return Header::WithoutImageData;
        }
        return Header::Unreadable;
    }
    configure(png);
    png_read_info(png, info);
    // Refused before libpng sets up its row buffers, let alone the picture.
    if (std::int64_t{png_get_image_width(png, info)} * png_get_image_height(png, info) >
        maxPixels) {
        return Header::Unreadable;
    }
    requestRgb32(png, info);
    layout->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    layout->width = png_get_image_width(png, info);
    layout->height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != std::size_t{layout->width} * 4) {
        return Header::Unreadable;
    }
    return Header::Readable;
}

} // namespace

Header start(ReadStruct& read, Source& source, std::int64_t maxPixels, Layout& layout) {
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, jumpOnError, ignoreWarning);
    if (read.png == nullptr) {
        return Header::Unreadable;
    }
    read.info = png_create_info_struct(read.png);
    if (read.info == nullptr) {
        return Header::Unreadable;
    }
    png_set_read_fn(read.png, &source, readFromDevice);
    const Header header = readHeader(read.png, read.info, &source, maxPixels, &layout);
    if (std::int64_t{layout.width} * std::int64_t{layout.height} > maxPixels) {
        return Header::Unreadable;
    }
    return header;
}

} // namespace dovra::picture::pngread
