/*
 * Gathers a GEDCOM file's details in one pass over its bytes. Each piece read goes both to an
 * EncodingDetector and to a GedcomLineStream, which keeps the header lines and counts level-0
 * records. The header is then read twice. The first reading, as Windows-1252 or as the stream's
 * UTF-16 text, finds the declared character set and GEDCOM version, and these decide whether ANSEL
 * may be detected. The second reading, in the detected encoding, gives the facts reported. The
 * path overload wraps the file in a counting reader and throws FileChangedError when the bytes
 * read do not match the file as it stood before and after.
 */
#include "FileDetails.h"

#include "CharsetVerdict.h"
#include "GedcomLine.h"
#include "GedcomLineStream.h"
#include "common/AnselDecoding.h"
#include "common/FileErrors.h"
#include "common/TextDecoding.h"
#include "platform/ByteSource.h"
#include "platform/NativeFile.h"
#include "platform/SequentialFile.h"

#include <limits>
#include <vector>

namespace {

constexpr qint64 kReadPieceSize = qint64(1) << 20;

// The header facts, read from the header record's lines.
struct HeaderFacts {
    std::optional<QString> declaredCharset;
    std::optional<QString> gedcomVersion;
    std::optional<QString> headFile;
    std::optional<QString> headDate;
    SourceDetails source;
};

// Keeps the first value, so a repeated header tag never overrides the one seen earlier.
void setOnce(std::optional<QString>& field, const QString& value) {
    if (!field)
        field = value;
}

// Each line is parsed after its leading spaces are skipped. block remembers the latest level-1
// tag, so a level-2 VERS is told apart as HEAD.SOUR.VERS or HEAD.GEDC.VERS. Lines at level 0 or
// deeper than 2 set nothing, and a level-0 line leaves block as it was.
HeaderFacts readHeaderFacts(const QStringList& lines) {
    HeaderFacts facts;
    QString block; // the tag of the latest level-1 line
    GedcomLine line;
    for (const QString& text : lines) {
        qsizetype cursor = 0;
        SkipGedcomSpaces(text, cursor);
        ReadGedcomLine(text, cursor, line);
        if (line.Level == 1) {
            block = line.Tag;
            if (line.Tag == QLatin1String("CHAR") || line.Tag == QLatin1String("CHARACTER"))
                setOnce(facts.declaredCharset, line.Value);
            else if (line.Tag == QLatin1String("FILE"))
                setOnce(facts.headFile, line.Value);
            else if (line.Tag == QLatin1String("DATE"))
                setOnce(facts.headDate, line.Value);
            else if (line.Tag == QLatin1String("SOUR"))
                setOnce(facts.source.name, line.Value);
        } else if (line.Level == 2) {
            if (block == QLatin1String("SOUR") && line.Tag == QLatin1String("VERS"))
                setOnce(facts.source.version, line.Value);
            else if (block == QLatin1String("SOUR") && line.Tag == QLatin1String("NAME"))
                setOnce(facts.source.productName, line.Value);
            else if (block == QLatin1String("GEDC") && line.Tag == QLatin1String("VERS"))
                setOnce(facts.gedcomVersion, line.Value);
        }
    }
    return facts;
}

// Header lines kept as bytes, as text: by the detected encoding. ANSEL's letters are all ASCII
// in header values that matter here (names of programs, files, dates); other bytes are shown
// as Windows-1252 would show them.
QStringList decodeHeaderBytes(const QList<QByteArray>& lines, DetectedEncoding encoding) {
    // ASCII is read as UTF-8 too, which gives the same text for bytes under 128; every encoding
    // that is neither UTF-8-like nor ANSEL falls back to Windows-1252.
    const bool utf8 = encoding == DetectedEncoding::Ascii || encoding == DetectedEncoding::Utf8 ||
                      encoding == DetectedEncoding::Utf8Bom;
    QStringList texts;
    texts.reserve(lines.size());
    for (const QByteArray& bytes : lines)
        texts << (utf8                                  ? DecodeUtf8Lenient(bytes)
                  : encoding == DetectedEncoding::Ansel ? DecodeAnsel(bytes)
                                                        : DecodeWindows1252(bytes));
    return texts;
}

// Only "7", or a version beginning "7.", counts after trimming: "7.0.14" is GEDCOM 7, while "70",
// "5.5.1" and no version are not.
bool isGedcom7(const std::optional<QString>& version) {
    if (!version)
        return false;
    const QString v = version->trimmed();
    return v == QLatin1String("7") || v.startsWith(QLatin1String("7."));
}

// The detected kind alone is not enough: a UTF-8 mark says nothing about the bytes after it, so
// the detector's own validity check must also hold.
bool bytesAreUtf8(DetectedEncoding encoding, bool validUtf8) {
    return validUtf8 &&
           (encoding == DetectedEncoding::Ascii || encoding == DetectedEncoding::Utf8 ||
            encoding == DetectedEncoding::Utf8Bom);
}

// Used only when the bytes are not UTF-8; a UTF-8 mark over invalid bytes reads as "8-bit".
QString bytesFamily(DetectedEncoding encoding) {
    if (isUtf16(encoding))
        return QStringLiteral("UTF-16");
    if (encoding == DetectedEncoding::Ansel)
        return QStringLiteral("ANSEL");
    return QStringLiteral("8-bit");
}

// A file's bytes handed on and counted; none once superseded says so.
class CountedRead : public ByteSource {
public:
    // Holds a reference to the caller's superseded function, so that function must outlive the
    // reader; an empty function never stops it.
    CountedRead(ByteSource& inner, const std::function<bool()>& superseded)
        : m_inner(inner), m_superseded(superseded) {}
    qint64 read(char* buffer, qint64 capacity) override {
        // Once superseded, every read returns 0, which AnalyzeFileDetails takes as the end of the
        // file; stopped() then tells the path overload to skip its change check.
        if (m_superseded && m_superseded()) {
            m_stopped = true;
            return 0;
        }
        const qint64 got = m_inner.read(buffer, capacity);
        m_count += got;
        return got;
    }
    qint64 expectedSize() const override { return m_inner.expectedSize(); }
    qint64 count() const { return m_count; }
    bool stopped() const { return m_stopped; }

private:
    ByteSource& m_inner;
    const std::function<bool()>& m_superseded;
    qint64 m_count = 0;
    bool m_stopped = false;
};

bool SameVersion(const PathFacts& before, const PathFacts& after) {
    return before.exists == after.exists && before.size == after.size &&
           before.lastWriteMs == after.lastWriteMs;
}

QList<QPair<QString, qint64>> recordList(const std::array<qint64, kRecordCountSlots>& counts) {
    QList<QPair<QString, qint64>> list;
    for (size_t slot = 0; slot < kCountedRecordTags.size(); ++slot)
        list.append({QString::fromLatin1(kCountedRecordTags[slot]), counts[slot]});
    list.append({QStringLiteral("others"), counts[kRecordCountSlots - 1]});
    return list;
}

} // namespace

QString gedcom7CharsetText() {
    return QStringLiteral("UTF-8 (required by GEDCOM 7)");
}

FileDetails AnalyzeFileDetails(ByteSource& source, const QString& path) {
    EncodingDetector detector;
    GedcomLineStream lines;
    // A 200-byte file gets a 200-byte buffer and a 5 GB file a 1 MiB one; an expected size of 0 or
    // less still gives one byte, so reading can proceed.
    std::vector<char> buffer(size_t(qMin(qMax(source.expectedSize(), qint64(1)), kReadPieceSize)));
    for (;;) {
        const qint64 got = source.read(buffer.data(), qint64(buffer.size()));
        if (got <= 0)
            break;
        detector.feed(buffer.data(), got);
        lines.feed(buffer.data(), got);
    }
    // finish() closes a last line that has no line end, so it is still counted and kept.
    lines.finish();

    FileDetails details;
    details.path = path;
    details.headerCut = lines.headerCut();

    // The declaration decides whether ANSEL may be detected, and the detection how the header
    // reads: its names are ASCII, so a first reading as Windows-1252 finds them.
    const bool bytes = lines.layout() == UnitLayout::Bytes;
    // In the Bytes layout the header lines are still bytes and need decoding; in a UTF-16 layout
    // the stream already gives them as text.
    const QStringList firstReading =
        bytes ? decodeHeaderBytes(lines.headerLineBytes(), DetectedEncoding::EightBit)
              : lines.headerLineTexts();
    const HeaderFacts declared = readHeaderFacts(firstReading);
    const bool gedcom7 = isGedcom7(declared.gedcomVersion);
    // A GEDCOM 7 file without a CHAR line must be UTF-8, so ANSEL is ruled out there even though a
    // missing declaration would otherwise allow it.
    const bool anselAllowed =
        anselAllowedFor(declared.declaredCharset) && !(gedcom7 && !declared.declaredCharset);
    details.detectedEncoding = detector.result(anselAllowed);

    // This is the second reading, in the detected encoding; the reported header facts come from
    // it, while gedcom7 and anselAllowed stay as the first reading gave them.
    details.headerLines = bytes
                              ? decodeHeaderBytes(lines.headerLineBytes(), details.detectedEncoding)
                              : lines.headerLineTexts();
    const HeaderFacts facts = readHeaderFacts(details.headerLines);
    details.declaredCharset = facts.declaredCharset;
    details.gedcomVersion = facts.gedcomVersion;
    details.headFile = facts.headFile;
    details.headDate = facts.headDate;
    details.source = facts.source;

    const bool utf8 = bytesAreUtf8(details.detectedEncoding, detector.isValidUtf8());
    // For GEDCOM 7 without CHAR, the declared set is shown as the GEDCOM 7 text, and a mismatch
    // reads, for example, "GEDCOM 7 requires UTF-8, but the bytes are 8-bit.".
    if (gedcom7 && !facts.declaredCharset) {
        details.declaredCharset = gedcom7CharsetText();
        details.encodingMismatch = !utf8;
        if (!utf8)
            details.verdict = QStringLiteral("GEDCOM 7 requires UTF-8, but the bytes are %1.")
                                  .arg(bytesFamily(details.detectedEncoding));
    } else {
        const CharsetVerdict verdict =
            judgeDeclaredCharset(facts.declaredCharset, details.detectedEncoding);
        details.encodingMismatch = verdict.mismatch;
        details.verdict = verdict.text;
    }
    // The notes come on top of the verdict: a GEDCOM 7 file with a CHAR line gets a note even when
    // its bytes are UTF-8, and its verdict still comes from judgeDeclaredCharset.
    if (gedcom7) {
        if (facts.declaredCharset)
            details.gedcom7Notes << QStringLiteral(
                "The header has a CHAR line; GEDCOM 7 has none, as UTF-8 is required.");
        if (!utf8)
            details.gedcom7Notes << QStringLiteral(
                "The file holds bytes that are not UTF-8; GEDCOM 7 requires "
                "UTF-8.");
    }

    details.endsWithTrailer = lines.endsWithTrailer();
    if (!details.endsWithTrailer) {
        // The line named is the last line with content, numbered over every line end with blank
        // lines included.
        if (lines.endsInsideHeader())
            details.stopsAt = QStringLiteral("ends inside the header");
        else
            details.stopsAt =
                QStringLiteral("ends without a trailer after line %1").arg(lines.lastContentLine());
    }
    details.records = recordList(lines.recordCounts());
    return details;
}

FileDetails AnalyzeFileDetails(const QString& path, const std::function<bool()>& superseded) {
    // Counts of bytes the file no longer has, or never had together, describe no file: its size
    // and date are taken before the open and again after the read, and the read must have given
    // every byte the file had when it was opened.
    const PathFacts before = StatPath(path);
    SequentialFile file(path, std::numeric_limits<qint64>::max());
    // The size at open is taken between the two stats, so all three describe the same moment as
    // closely as the reads allow.
    const qint64 sizeAtOpen = file.expectedSize();
    CountedRead source(file, superseded);
    FileDetails details = AnalyzeFileDetails(source, path);
    // A stopped read gave only part of the file on purpose, so neither check applies. Otherwise, a
    // count short of or past the size at open, or a second stat that differs in existence, size or
    // last-write time, means the file changed.
    if (!source.stopped() && (source.count() != sizeAtOpen || !SameVersion(before, StatPath(path))))
        throw FileChangedError(path);
    return details;
}
