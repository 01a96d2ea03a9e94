#pragma once
// Byte searches the merge's quicker RTF readings share.

#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace corvanel::rtfbytes
{

// The index of the next brace or backslash from i on (n when none).
[[gnu::always_inline]] inline qsizetype NextBraceOrBackslash(const unsigned char *p, qsizetype i, qsizetype n)
{
#if defined(__SSE2__)
    const __m128i open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'), slash = _mm_set1_epi8('\\');
    for (; i + 16 <= n; i += 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + i));
        const int mask = _mm_movemask_epi8(_mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(x, open), _mm_cmpeq_epi8(x, close)), _mm_cmpeq_epi8(x, slash)));
        if (mask != 0)
            return i + __builtin_ctz(unsigned(mask));
    }
#endif
    while (i < n && p[i] != '{' && p[i] != '}' && p[i] != '\\')
        ++i;
    return i;
}

} // namespace corvanel::rtfbytes
