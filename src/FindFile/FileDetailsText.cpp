/*
 * Turns FileDetails into newline-joined text: the path, then the facts appendFacts writes, then
 * the header lines. When the details carry an archive, the facts of its gedcom.ged follow the
 * archive's own, together with a count and list of media entries. In that case the header lines
 * come from the archived file rather than the archive. Missing optional values read "(none)".
 */
#include "FileDetailsText.h"

#include "gedcom/CharsetVerdict.h"

#include <QFileInfo>
#include <QStringList>

namespace {

QString orNone(const std::optional<QString>& text) {
    return text ? *text : QStringLiteral("(none)");
}

// A source with none of its three parts reads as a single "(none)". The name slot is always kept
// otherwise, so a source with only a version reads "(none), version X".
QString sourceText(const SourceDetails& source) {
    if (!source.name && !source.version && !source.productName)
        return QStringLiteral("(none)");
    QStringList parts;
    parts << orNone(source.name);
    if (source.version)
        parts << QStringLiteral("version ") + *source.version;
    if (source.productName)
        parts << QStringLiteral("product \"%1\"").arg(*source.productName);
    return parts.join(QStringLiteral(", "));
}

QString recordsText(const QList<QPair<QString, qint64>>& records) {
    QStringList parts;
    for (const auto& [tag, count] : records)
        parts << QStringLiteral("%1 %2").arg(tag).arg(count);
    return parts.join(QStringLiteral(", "));
}

void appendFacts(QStringList& lines, const FileDetails& d) {
    lines << QStringLiteral("Declared character set: ") + orNone(d.declaredCharset);
    lines << QStringLiteral("Detected encoding: ") +
                 detectedEncodingDescription(d.detectedEncoding);
    // A worded verdict replaces the generic mismatch line; with neither a verdict nor a mismatch
    // flag, no mismatch line appears.
    if (d.verdict)
        lines << QStringLiteral("Mismatch: ") + *d.verdict;
    else if (d.encodingMismatch)
        lines << QStringLiteral("Mismatch: the bytes contradict the declaration.");
    lines << QStringLiteral("GEDCOM version: ") + orNone(d.gedcomVersion);
    for (const QString& note : d.gedcom7Notes)
        lines << QStringLiteral("GEDCOM 7: ") + note;
    // Without a trailer the line says where the file stops, or "No trailer: (none)." when that is
    // unknown too.
    lines << (d.endsWithTrailer
                  ? QStringLiteral("Ends with 0 TRLR.")
                  : QStringLiteral("No trailer: ") + orNone(d.stopsAt) + QLatin1Char('.'));
    lines << QStringLiteral("Records: ") + recordsText(d.records);
    // The name the header claims is set beside the file's actual name, taken from the last part of
    // the path, so a difference is visible.
    lines << QStringLiteral("HEAD.FILE: %1 (the file's own name: %2)")
                 .arg(orNone(d.headFile), QFileInfo(d.path).fileName());
    lines << QStringLiteral("HEAD.DATE: ") + orNone(d.headDate);
    lines << QStringLiteral("HEAD.SOUR: ") + sourceText(d.source);
}

void appendHeaderLines(QStringList& lines, const FileDetails& d) {
    lines << QString() << QStringLiteral("Header lines:");
    if (d.headerLines.isEmpty())
        lines << QStringLiteral("(no header record)");
    // After the placeholder for an empty list, appending that empty list adds nothing.
    lines << d.headerLines;
    if (d.headerCut)
        lines << QStringLiteral("(the header goes on; only its first lines are shown)");
}

} // namespace

QString FileDetailsText(const FileDetails& d) {
    QStringList lines;
    lines << d.path;
    appendFacts(lines, d);
    if (d.archive) {
        lines << QString() << QStringLiteral("In the archive, gedcom.ged:");
        appendFacts(lines, d.archive->ged);
        lines << QStringLiteral("Media entries: %1").arg(d.archive->mediaEntries.size());
        for (const QString& entry : d.archive->mediaEntries)
            lines << QStringLiteral("  ") + entry;
        appendHeaderLines(lines, d.archive->ged);
    } else {
        appendHeaderLines(lines, d);
    }
    return lines.join(QLatin1Char('\n'));
}
