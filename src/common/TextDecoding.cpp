/*
 * Turns file bytes into text in Windows-1252, UTF-8 or UTF-16, none of which fails. DecodeByMark
 * finds a byte-order mark, skips its length (ByteOrderMarkLength) and hands the rest to
 * DecodeAfterMark, which picks the decoder for that mark and falls back to Windows-1252 when there
 * is none. DecodeUtf8Lenient passes the whole input to DecodeUtf8Piece as one final piece, while
 * Utf8SequenceAt checks one sequence strictly and reports nothing for an ill-formed one.
 */
#include "TextDecoding.h"

#include "Utf8ChunkDecoder.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
// 0x80..0x9F of Windows-1252; the unassigned 81, 8D, 8F, 90, 9D pass through as C1 controls.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
    // Each byte gives exactly one code unit, so the size is known up front and every slot is
    // written below.
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    // Widen every byte and note whether any lies in 80..9F, sixteen at a time where the
    // processor can (every x86-64 can); only then are those few looked up.
    qsizetype i = 0;
    bool anyHigh = false;
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    __m128i high = zero;
    for (; i + 16 <= n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(b, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(b, zero));
        // 80..9F turned into 00..1F, the only bytes then both above -1 and below 20 as signed.
        const __m128i shifted = _mm_xor_si128(b, _mm_set1_epi8(char(0x80)));
        // high collects the flags of all blocks and is read once after the loop. For example, 0x85
        // becomes 0x05 and is flagged; 0xA0 becomes 0x20 and is not; 0x10 becomes 0x90, negative
        // as signed, and is not.
        high = _mm_or_si128(high, _mm_and_si128(_mm_cmpgt_epi8(shifted, _mm_set1_epi8(-1)),
                                                _mm_cmplt_epi8(shifted, _mm_set1_epi8(0x20))));
    }
    anyHigh = _mm_movemask_epi8(high) != 0;
#endif
    // This finishes the last bytes that do not fill a block of sixteen, or every byte without
    // SSE2. The unsigned subtraction wraps bytes below 0x80 to 0x80..0xFF, so only 80..9F land
    // below 0x20; for example, 0x41 gives 0xC1.
    for (; i < n; ++i) {
        out[i] = in[i];
        anyHigh |= (unsigned char)(in[i] - 0x80) < 0x20;
    }
    // The second pass runs only when a flagged byte was seen, so text without any byte in 80..9F
    // is widened in one pass.
    if (anyHigh) {
        for (qsizetype k = 0; k < n; ++k) {
            const unsigned char b = in[k];
            if (b >= 0x80 && b < 0xA0)
                out[k] = kHighControls[b - 0x80];
        }
    }
    return text;
}

// i must lie inside bytes, since in[i] is read before any size check.
int Utf8SequenceAt(QByteArrayView bytes, qsizetype i, char32_t& codePoint) {
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char b0 = in[i];
    int length;
    char32_t min;
    if (b0 < 0x80) {
        codePoint = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, codePoint = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, codePoint = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, codePoint = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of bytes is reported as none, and no byte past the end is
    // read.
    if (bytes.size() - i < length)
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = in[i + k];
        if ((b & 0xC0) != 0x80)
            return 0;
        // Each trail byte adds six bits. E2 82 AC gives 0x02, then 0x82, then 0x20AC, which is at
        // least min 0x800 and so well formed.
        codePoint = (codePoint << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not well formed.
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

QString DecodeUtf8Lenient(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized); // never more code units than bytes
    size_t consumed = 0;
    // Because the piece is final, every byte is consumed, and units never exceeds the bytes
    // reserved, so the truncate only shrinks.
    const size_t units =
        DecodeUtf8Piece(reinterpret_cast<const unsigned char*>(bytes.data()), size_t(bytes.size()),
                        true, reinterpret_cast<char16_t*>(text.data()), consumed);
    text.truncate(qsizetype(units));
    return text;
}

namespace {
// Code units are copied as they stand, without checking that surrogates pair up. For example,
// little-endian 41 00 gives 0x0041, and big-endian gives 0x4100.
QString DecodeUtf16(QByteArrayView bytes, bool littleEndian) {
    const qsizetype units = bytes.size() / 2;
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i) {
        const unsigned char a = in[2 * i];
        const unsigned char b = in[2 * i + 1];
        out[i] = littleEndian ? char16_t(a | (b << 8)) : char16_t((a << 8) | b);
    }
    return text;
}
} // namespace

QString DecodeUtf16LE(QByteArrayView bytes) {
    return DecodeUtf16(bytes, true);
}
QString DecodeUtf16BE(QByteArrayView bytes) {
    return DecodeUtf16(bytes, false);
}

ByteOrderMark DetectByteOrderMark(QByteArrayView bytes) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return ByteOrderMark::Utf16LE;
    if (bytes.size() >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return ByteOrderMark::Utf16BE;
    if (bytes.size() >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return ByteOrderMark::Utf8;
    return ByteOrderMark::None;
}

// None counts as 0, so DecodeByMark slices nothing off text without a mark.
int ByteOrderMarkLength(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::Utf16LE:
    case ByteOrderMark::Utf16BE:
        return 2;
    case ByteOrderMark::Utf8:
        return 3;
    case ByteOrderMark::None:
        break;
    }
    return 0;
}

QString DecodeAfterMark(QByteArrayView body, ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::Utf16LE:
        return DecodeUtf16LE(body);
    case ByteOrderMark::Utf16BE:
        return DecodeUtf16BE(body);
    case ByteOrderMark::Utf8:
        return DecodeUtf8Lenient(body);
    case ByteOrderMark::None:
        break;
    }
    return DecodeWindows1252(body);
}

// The body starts after the mark, so the mark itself never reaches the text.
QString DecodeByMark(QByteArrayView bytes) {
    const ByteOrderMark mark = DetectByteOrderMark(bytes);
    return DecodeAfterMark(bytes.sliced(ByteOrderMarkLength(mark)), mark);
}
