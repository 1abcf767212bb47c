// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <png.h>

class QIODevice;

// A PNG file read with libpng up to its image data and set up to give rows of opaque RGB32
// pixels: what the decoders of PNG files share.
//
// libpng reports errors by longjmp. The functions that call into libpng after setjmp hold no
// C++ objects and leave nothing behind that a jump would skip; what they decode into is owned by
// their caller, above every jump, so the rows decoded before a fault survive it. They are never
// inlined: what they report goes through pointers into the caller's frame, which a jump leaves
// intact, whereas locals of the function that called setjmp may be lost.
namespace dovra::picture::pngread {

// What the read callback learns while libpng reads; plain data that outlives a jump.
struct Source {
    QIODevice* device;
    bool headerAccepted;    // the header chunk was read and passed libpng's checks
    bool endedAtChunkStart; // the file ended where the next chunk should have begun
};

struct Layout {
    png_uint_32 width;
    png_uint_32 height;
    int passes;
};

enum class Header { Readable, WithoutImageData, Unreadable };

// libpng's structures for one read, given back however the read ends.
struct ReadStruct {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

// Reads everything up to the image data and sets up the transformations; Unreadable also for a
// picture over the pixel budget.
Header start(ReadStruct& read, Source& source, std::int64_t maxPixels, Layout& layout);

// libpng writes a row in one piece and always with alpha 0xFF, so a first pixel with alpha 0
// tells that it never got to the row.
constexpr std::uint32_t kUnwritten = 0;

} // namespace dovra::picture::pngread
