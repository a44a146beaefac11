/*
 * Turns each file's FileDetails into one line of JSON text and feeds it to the shared per-file
 * loop. jsonObject builds the members as text in a fixed order, using small helpers for escaped
 * strings, optionals (null when absent), booleans and string lists. An archive's inner ged is
 * written by calling jsonObject again. The three-argument RunDetailsCommand picks the analyser by
 * the file's name, and the general form rejects a non-regular path before analysing it. Failures
 * are left to RunPerFileCommand to report.
 */
#include "DetailsCommand.h"

#include "PerFileCommand.h"
#include "gedcom/FileDetails.h"
#include "gedzip/GedzipArchive.h"
#include "gedzip/GedzipDetails.h"
#include "platform/NativeFile.h"
#include "platform/NativePath.h"
#include "rows/TextEscaping.h"

namespace {

// Only an absent value becomes null; a present empty text stays "".
QString jsonOptional(const std::optional<QString>& text) {
    return text ? JsonString(*text) : QStringLiteral("null");
}

QString jsonBool(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// For example {"a","b"} gives ["a","b"], and an empty list gives [].
QString jsonList(const QStringList& texts) {
    QStringList items;
    items.reserve(texts.size());
    for (const QString& text : texts)
        items << JsonString(text);
    return QLatin1Char('[') + items.join(QLatin1Char(',')) + QLatin1Char(']');
}

// The value is inserted as is, so it must already be JSON text; key and value are joined with no
// spaces.
QString member(const char* key, const QString& value) {
    return JsonString(QLatin1String(key)) + QLatin1Char(':') + value;
}

QString jsonObject(const FileDetails& d) {
    QStringList members;
    members << member("path", JsonString(d.path));
    // pathBytes appears only for paths with undecodable bytes: the native encoding in base64, so
    // the exact name can be recovered.
    if (HasUndecodableBytes(d.path))
        members << member("pathBytes",
                          JsonString(QString::fromLatin1(EncodeNativePath(d.path).toBase64())));
    members << member("declaredCharset", jsonOptional(d.declaredCharset))
            << member("detectedEncoding", JsonString(detectedEncodingKey(d.detectedEncoding)))
            << member("encodingMismatch", jsonBool(d.encodingMismatch))
            << member("verdict", jsonOptional(d.verdict))
            << member("gedcomVersion", jsonOptional(d.gedcomVersion))
            << member("gedcom7Notes", jsonList(d.gedcom7Notes))
            << member("endsWithTrailer", jsonBool(d.endsWithTrailer))
            << member("stopsAt", jsonOptional(d.stopsAt));
    // Written as an object keyed by tag, in d.records' iteration order; a tag INDI with count 12
    // gives "INDI":12.
    QStringList counts;
    for (const auto& [tag, count] : d.records)
        counts << JsonString(tag) + QLatin1Char(':') + QString::number(count);
    members << member("records",
                      QLatin1Char('{') + counts.join(QLatin1Char(',')) + QLatin1Char('}'))
            << member("headFile", jsonOptional(d.headFile))
            << member("headDate", jsonOptional(d.headDate))
            << member("source",
                      QLatin1Char('{') +
                          QStringList{member("name", jsonOptional(d.source.name)),
                                      member("version", jsonOptional(d.source.version)),
                                      member("productName", jsonOptional(d.source.productName))}
                              .join(QLatin1Char(',')) +
                          QLatin1Char('}'))
            << member("headerLines", jsonList(d.headerLines));
    // The archive key is always present: a nested object for an archive, null for a plain file.
    if (d.archive)
        members << member("archive", QLatin1Char('{') + member("ged", jsonObject(d.archive->ged)) +
                                         QLatin1Char(',') +
                                         member("mediaEntries", jsonList(d.archive->mediaEntries)) +
                                         QLatin1Char('}'));
    else
        members << member("archive", QStringLiteral("null"));
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

} // namespace

QByteArray DetailsJsonLine(const FileDetails& details) {
    return (jsonObject(details) + QLatin1Char('\n')).toUtf8();
}

int RunDetailsCommand(const QStringList& files, CliStream& out, CliStream& err) {
    return RunDetailsCommand(files, out, err, [](const QString& path) {
        return IsGedzipName(path) ? AnalyzeGedzipDetails(path) : AnalyzeFileDetails(path);
    });
}

int RunDetailsCommand(const QStringList& files, CliStream& out, CliStream& err,
                      const std::function<FileDetails(const QString& path)>& analyze) {
    // "read" fills the VERB of the "cannot read PATH" message.
    return RunPerFileCommand(files, out, err, "read", [&analyze](const QString& path) {
        // A FIFO, a device or a folder is never read: it has no whole text to tell of.
        if (const std::optional<QString> kind = NonRegularKind(path))
            throw NotARegularFile{*kind};
        return DetailsJsonLine(analyze(path));
    });
}
