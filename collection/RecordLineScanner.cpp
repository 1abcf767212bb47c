// SPDX-License-Identifier: GPL-3.0-or-later
#include "RecordLineScanner.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dovra {

SpecialBytes findSpecialBytes(const char* bytes, std::size_t count) {
    if (count < 64) {
        // The last bytes of a block: looked at in a copy, padded with a byte that is neither.
        char padded[64];
        std::memset(padded, 'x', sizeof padded);
        // Bits for the padding stay clear, so only the first count bytes can set bits.
        std::memcpy(padded, bytes, count);
        return findSpecialBytes(padded, 64);
    }
    SpecialBytes found;
#if defined(__SSE2__)
    const __m128i separator = _mm_set1_epi8(';');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    // Four 16-byte parts; each part's 16 mask bits are shifted into place, so part 2 fills bits 32
    // to 47.
    for (unsigned part = 0; part < 4; ++part) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * part));
        const auto separators =
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, separator)));
        // CR, LF and NUL, the same bytes endsLine accepts.
        const __m128i breaks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)),
                         _mm_cmpeq_epi8(chunk, nul));
        found.separators |= std::uint64_t{separators} << (16 * part);
        found.breaks |= std::uint64_t{static_cast<std::uint32_t>(_mm_movemask_epi8(breaks))}
                        << (16 * part);
    }
#else
    // Without SSE2 the same bits are set one byte at a time.
    for (unsigned i = 0; i < 64; ++i) {
        found.separators |= std::uint64_t{bytes[i] == ';'} << i;
        found.breaks |= std::uint64_t{endsLine(bytes[i])} << i;
    }
#endif
    return found;
}

} // namespace dovra
