/*
 * Reads a source up to a limit, tells its encoding from the bytes and from the GEDCOM header's
 * declaration, decodes it into normalization form C and looks for the needle there.
 * DecodedContains chains ReadUpTo, detection and decoding, then puts the needle into form C too,
 * so both sides compare alike.
 */
#include "DecodedContent.h"

#include "common/AnselDecoding.h"
#include "common/Normalization.h"
#include "common/TextDecoding.h"
#include "gedcom/CharsetVerdict.h"
#include "gedcom/HeaderAnalyzer.h"

#include <optional>

DetectedEncoding DetectContentEncoding(QByteArrayView bytes) {
    EncodingDetector detector;
    detector.feed(bytes.data(), bytes.size());
    // The declaration comes from the header as the Char column shows it; "---" is none.
    const HeaderInfo header = AnalyzeGedcomHeaderWindow(
        bytes.first(qMin(bytes.size(), kHeaderWindowSize)), QStringLiteral(".ged"));
    std::optional<QString> declared;
    // No header, or a Char of "---", leaves declared empty.
    if (header.Type != NothingFoundType() && header.Char != QLatin1String("---"))
        declared = header.Char;
    return detector.result(anselAllowedFor(declared));
}

QString DecodeAsDetected(QByteArrayView bytes, DetectedEncoding encoding) {
    switch (encoding) {
    case DetectedEncoding::Utf8Bom:
        // The mark's bytes are cut off before decoding: three for UTF-8, two for UTF-16.
        return NormalizedNfc(DecodeUtf8Lenient(bytes.sliced(3)));
    case DetectedEncoding::Utf16LeBom:
        return NormalizedNfc(DecodeUtf16LE(bytes.sliced(2)));
    case DetectedEncoding::Utf16BeBom:
        return NormalizedNfc(DecodeUtf16BE(bytes.sliced(2)));
    case DetectedEncoding::Utf16Le:
        return NormalizedNfc(DecodeUtf16LE(bytes));
    case DetectedEncoding::Utf16Be:
        return NormalizedNfc(DecodeUtf16BE(bytes));
    case DetectedEncoding::Utf8:
        return NormalizedNfc(DecodeUtf8Lenient(bytes));
    case DetectedEncoding::Ansel:
        return DecodeAnsel(bytes); // composed already
    case DetectedEncoding::Ascii:
    // Ascii and EightBit fall through to the Windows-1252 decoding, which leaves ASCII unchanged.
    case DetectedEncoding::EightBit:
        break;
    }
    return NormalizedNfc(DecodeWindows1252(bytes));
}

namespace {
QByteArray ReadUpTo(ByteSource& source, qint64 limit) {
    QByteArray bytes;
    // An unknown or zero expected size starts empty; the loop then grows it to 64 KiB and doubles
    // it each time it fills (128 KiB, 256 KiB and so on), with every size capped at the limit.
    bytes.resize(qMin(limit, qMax<qint64>(source.expectedSize(), 0)));
    qint64 size = 0;
    for (;;) {
        if (size == bytes.size()) {
            if (size >= limit)
                break;
            // The expected size was short (or unknown): grow, never past the limit.
            bytes.resize(qMin(limit, qMax<qint64>(2 * size, 64 * 1024)));
        }
        const qint64 got = source.read(bytes.data() + size, bytes.size() - size);
        if (got == 0)
            break;
        size += got;
    }
    bytes.truncate(size);
    return bytes;
}
} // namespace

bool DecodedContains(ByteSource& source, qint64 limit, QStringView needle,
                     TextSearchOptions options, QStringView requiredPrefix) {
    const QByteArray bytes = ReadUpTo(source, limit);
    const QString text = DecodeAsDetected(bytes, DetectContentEncoding(bytes));
    if (!requiredPrefix.isEmpty() && !text.startsWith(requiredPrefix))
        return false;
    return TextContains(text, needle.toString().normalized(QString::NormalizationForm_C), options);
}
