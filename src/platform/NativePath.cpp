/*
 * Converts file names between raw bytes and `QString`. Decoding reads UTF-8 through
 * `Utf8SequenceAt` and keeps each byte that starts no valid sequence as the lone surrogate
 * `U+DC00` plus that byte. Encoding writes UTF-8 and turns `U+DC80`–`U+DCFF` back into single
 * bytes, so a name that is not UTF-8 returns to its own bytes.
 */
#include "NativePath.h"

#include "common/TextDecoding.h"

QString DecodeNativePath(QByteArrayView bytes) {
    // Never more code units than bytes: a four-byte sequence makes two.
    QString text(bytes.size(), Qt::Uninitialized);
    // Writing straight into the `QString`'s buffer and truncating at the end avoids growing it
    // code unit by code unit.
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0, o = 0;
    while (i < n) {
        if (in[i] < 0x80) { // nearly every name is ASCII
            out[o++] = in[i++];
            continue;
        }
        char32_t cp = 0;
        const int length = Utf8SequenceAt(bytes, i, cp);
        if (length == 0) {
            // The byte 0xE9 standing alone becomes `U+DCE9`; the bytes reaching here are always
            // 0x80 or above, so the result falls in `U+DC80`–`U+DCFF`.
            out[o++] = char16_t(0xDC00 + in[i]); // a byte that is not UTF-8, kept as itself
            ++i;
        } else if (cp >= 0x10000) {
            // `U+1F600` minus 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
            out[o++] = char16_t(0xD800 + ((cp - 0x10000) >> 10));
            out[o++] = char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
            i += length;
        } else {
            out[o++] = char16_t(cp);
            i += length;
        }
    }
    text.truncate(o);
    return text;
}

QByteArray EncodeNativePath(const QString& path) {
    QByteArray bytes;
    // Three bytes per code unit covers the worst case, since a surrogate pair of two units needs
    // only four.
    bytes.reserve(path.size() * 3);
    const qsizetype n = path.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t cp = path[i].unicode();
        // A high surrogate pairs only when a low one follows; otherwise it falls to the
        // lone-surrogate branch below.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && path[i + 1].isLowSurrogate()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (path[i + 1].unicode() - 0xDC00);
            ++i;
        } else if (cp >= 0xDC80 && cp <= 0xDCFF) {
            bytes += char(cp - 0xDC00); // an escaped raw byte
            continue;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            // Lone surrogates outside the escape range, such as `U+DC41`, become `U+FFFD`, which
            // is written as EF BF BD.
            cp = 0xFFFD; // a lone surrogate that no decoded name holds
        }
        if (cp < 0x80) {
            bytes += char(cp);
        } else if (cp < 0x800) {
            bytes += char(0xC0 | (cp >> 6));
            bytes += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            bytes += char(0xE0 | (cp >> 12));
            bytes += char(0x80 | ((cp >> 6) & 0x3F));
            bytes += char(0x80 | (cp & 0x3F));
        } else {
            bytes += char(0xF0 | (cp >> 18));
            bytes += char(0x80 | ((cp >> 12) & 0x3F));
            bytes += char(0x80 | ((cp >> 6) & 0x3F));
            bytes += char(0x80 | (cp & 0x3F));
        }
    }
    return bytes;
}
