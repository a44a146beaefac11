/*
 * Decodes UTF-8 into UTF-16 code units leniently, piece by piece. LengthOfLead tells how long a
 * sequence its lead byte announces, and FitsAfterLead narrows the first trail byte so that
 * overlong, surrogate and too-large forms break off early, which makes each maximal ill-formed
 * subpart one U+FFFD. DecodeUtf8Piece walks ASCII in blocks and everything else byte by byte, and
 * it holds back an unfinished character at the end of a piece that is not final.
 */
#include "Utf8ChunkDecoder.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr char16_t kReplacement = 0xFFFD;

int LengthOfLead(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0; // 80..C1 and F5..FF never begin a character
}

// Whether b may follow lead as its first trail byte (Unicode Table 3-7: no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool FitsAfterLead(unsigned char lead, unsigned char b) {
    switch (lead) {
    case 0xE0:
        return b >= 0xA0 && b <= 0xBF;
    case 0xED:
        return b >= 0x80 && b <= 0x9F;
    case 0xF0:
        return b >= 0x90 && b <= 0xBF;
    case 0xF4:
        return b >= 0x80 && b <= 0x8F;
    default:
        return b >= 0x80 && b <= 0xBF;
    }
}
} // namespace

size_t DecodeUtf8Piece(const unsigned char* in, size_t size, bool final, char16_t* out,
                       size_t& consumed) {
    size_t n = 0;
    size_t i = 0;
    while (i < size) {
#if defined(__SSE2__)
        // Runs of ASCII, sixteen bytes at a time.
        while (i + 16 <= size) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
            // A nonzero mask means some byte in the block is 0x80 or above, so that block is
            // handled byte by byte below.
            if (_mm_movemask_epi8(v) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + n + 8), _mm_unpackhi_epi8(v, zero));
            i += 16;
            n += 16;
        }
        if (i >= size)
            break;
#endif
        const unsigned char lead = in[i];
        if (lead < 0x80) {
            out[n++] = lead;
            ++i;
            continue;
        }
        const int length = LengthOfLead(lead);
        if (length == 0) {
            out[n++] = kReplacement;
            ++i;
            continue;
        }
        // Only the payload bits of the lead are kept: 5, 4 or 3 of them for lengths 2, 3 and 4.
        char32_t cp = lead & (length == 2 ? 0x1F : length == 3 ? 0x0F : 0x07);
        int taken = 1;
        while (taken < length && i + size_t(taken) < size) {
            const unsigned char b = in[i + size_t(taken)];
            // A trail byte that does not fit is not taken, so it is read again as the next lead.
            // E0 80 gives two U+FFFD, one for E0 and one for the stray 80.
            if (!(taken == 1 ? FitsAfterLead(lead, b) : (b >= 0x80 && b <= 0xBF)))
                break;
            cp = (cp << 6) | (b & 0x3F);
            ++taken;
        }
        // The code stops only when the input ran out, not when a byte failed to fit. consumed then
        // points at the lead, so a piece ending in E2 82 leaves both bytes for the next piece.
        if (taken < length && i + size_t(taken) == size && !final)
            break; // may still complete with the next piece
        i += size_t(taken);
        if (taken < length) {
            out[n++] = kReplacement;
        } else if (cp >= 0x10000) {
            cp -= 0x10000;
            out[n++] = char16_t(0xD800 + (cp >> 10));
            out[n++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[n++] = char16_t(cp);
        }
    }
    consumed = i;
    return n;
}
