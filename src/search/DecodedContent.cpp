#include "DecodedContent.h"

#include "common/AnselDecoding.h"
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
    if (header.Type != NothingFoundType() && header.Char != QLatin1String("---"))
        declared = header.Char;
    return detector.result(anselAllowedFor(declared));
}

QString DecodeAsDetected(QByteArrayView bytes, DetectedEncoding encoding) {
    switch (encoding) {
    case DetectedEncoding::Utf8Bom:
        return DecodeUtf8Lenient(bytes.sliced(3)).normalized(QString::NormalizationForm_C);
    case DetectedEncoding::Utf16LeBom:
        return DecodeUtf16LE(bytes.sliced(2)).normalized(QString::NormalizationForm_C);
    case DetectedEncoding::Utf16BeBom:
        return DecodeUtf16BE(bytes.sliced(2)).normalized(QString::NormalizationForm_C);
    case DetectedEncoding::Utf16Le:
        return DecodeUtf16LE(bytes).normalized(QString::NormalizationForm_C);
    case DetectedEncoding::Utf16Be:
        return DecodeUtf16BE(bytes).normalized(QString::NormalizationForm_C);
    case DetectedEncoding::Utf8:
        return DecodeUtf8Lenient(bytes).normalized(QString::NormalizationForm_C);
    case DetectedEncoding::Ansel:
        return DecodeAnsel(bytes); // composed already
    case DetectedEncoding::Ascii:
    case DetectedEncoding::EightBit:
        break;
    }
    return DecodeWindows1252(bytes).normalized(QString::NormalizationForm_C);
}

namespace {
QByteArray ReadUpTo(ByteSource& source, qint64 limit) {
    QByteArray bytes;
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
