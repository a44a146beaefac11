// The decoding of whole files by their byte-order mark; lenient UTF-8 must give back exactly the
// bytes of well-formed input, and never more code units than bytes nor a lone surrogate.
#include "common/TextDecoding.h"
#include "common/Utf8ChunkDecoder.h"

#include <QUtf8StringView>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = DecodeByMark(bytes);
    (void)text;
    const QString utf8 = DecodeUtf8Lenient(bytes);
    if (utf8.size() > bytes.size())
        std::abort();
    if (QUtf8StringView(bytes).isValidUtf8() && utf8.toUtf8() != bytes)
        std::abort();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const QChar c = utf8[i];
        if (c.isHighSurrogate() && !(i + 1 < utf8.size() && utf8[++i].isLowSurrogate()))
            std::abort();
        if (c.isLowSurrogate())
            std::abort();
    }
    // Decoded in pieces, with characters carried across their ends, UTF-8 comes out the same.
    const size_t piece = 1 + size % 13;
    std::vector<char16_t> out(size + 4);
    std::vector<unsigned char> pending;
    size_t units = 0;
    for (size_t next = 0; next < size || !pending.empty();) {
        const size_t take = std::min(piece, size - next);
        pending.insert(pending.end(), data + next, data + next + take);
        next += take;
        const bool final = next >= size;
        size_t consumed = 0;
        units +=
            DecodeUtf8Piece(pending.data(), pending.size(), final, out.data() + units, consumed);
        pending.erase(pending.begin(), pending.begin() + std::ptrdiff_t(consumed));
        if (final && !pending.empty())
            std::abort();
        if (final)
            break;
    }
    if (QStringView(out.data(), qsizetype(units)) != utf8) // fromUtf16 would drop a U+FEFF
        std::abort();
    if (DecodeWindows1252(bytes).size() != bytes.size())
        std::abort();
    if (DecodeUtf16LE(bytes).size() != qsizetype(size / 2))
        std::abort();
    return 0;
}
