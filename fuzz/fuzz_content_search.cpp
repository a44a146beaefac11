// The content search: the byte search over text without a mark, and the piece-by-piece search
// over text of any mark, must agree with the text search over the decoded whole, for every
// search text, match case, whole word and piece size.
#include "common/TextDecoding.h"
#include "platform/ByteSource.h"
#include "search/AnsiSearch.h"
#include "search/CompanionLog.h"
#include "search/ContentMatch.h"
#include "search/TextMatch.h"
#include "search/StreamTextSearch.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3)
        return 0;
    const TextSearchOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const qint64 piece = 1 + (data[0] >> 2); // 1 to 64 bytes a read
    const qint64 perRead = data[2] & 0x80 ? 1 + (data[2] & 7) : -1;
    const size_t needleBytes = qMin<size_t>(data[1] % 16, size - 3);
    const QByteArrayView needleView(reinterpret_cast<const char*>(data + 3),
                                    qsizetype(needleBytes));
    const QByteArrayView text(reinterpret_cast<const char*>(data + 3 + needleBytes),
                              qsizetype(size - 3 - needleBytes));
    // Typed search texts hold no NUL; the decoded form of the fuzzer's bytes stands for them.
    QString needle = DecodeWindows1252(needleView);
    needle.remove(QChar(0));
    if (needle.isEmpty())
        return 0;
    const bool byText = TextContains(DecodeWindows1252(text), needle, options);
    const bool byBytes = AnsiBytesContain(text, needle, options);
    if (byText != byBytes)
        std::abort();
    // A search text of any UTF-16 code units, over the text decoded by its mark, in pieces.
    const QString wide =
        needleBytes >= 2 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(needleView.data()),
                                              qsizetype(needleBytes / 2))
                         : needle;
    StreamSearchSettings settings;
    settings.pieceBytes = piece;
    MemoryByteSource source(text, perRead);
    if (StreamContains(source, wide, options, settings) !=
        TextContains(DecodeByMark(text), wide, options))
        std::abort();
    return 0;
}
