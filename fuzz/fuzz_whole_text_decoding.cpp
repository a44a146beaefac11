// The decoding of whole files by their byte-order mark; lenient UTF-8 must give back exactly the
// bytes of well-formed input, and never more code units than bytes nor a lone surrogate.
#include "TextDecoding.h"

#include <QUtf8StringView>

#include <cstdint>
#include <cstdlib>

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
    if (DecodeWindows1252(bytes).size() != bytes.size())
        std::abort();
    if (DecodeUtf16LE(bytes).size() != qsizetype(size / 2))
        std::abort();
    return 0;
}
