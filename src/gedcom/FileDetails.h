#pragma once

#include "EncodingDetection.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ByteSource;
struct ArchiveDetails;

// HEAD.SOUR: the system's name, its VERS and its NAME (the product name).
struct SourceDetails {
    std::optional<QString> name;
    std::optional<QString> version;
    std::optional<QString> productName;
};

// What a whole file is: its header facts, its declared and its detected encoding, whether the
// two agree, how it ends and how many records of each kind it holds.
struct FileDetails {
    QString path;
    QStringList headerLines; // the header record's lines as text
    bool headerCut = false;  // the header record was longer than the lines kept
    // HEAD.CHAR as written; for GEDCOM 7 without one, "UTF-8 (required by GEDCOM 7)".
    std::optional<QString> declaredCharset;
    DetectedEncoding detectedEncoding = DetectedEncoding::Ascii;
    bool encodingMismatch = false;
    std::optional<QString> verdict;
    std::optional<QString> gedcomVersion; // HEAD.GEDC.VERS
    QStringList gedcom7Notes;
    bool endsWithTrailer = false;
    std::optional<QString> stopsAt;        // "ends inside the header", ...
    QList<QPair<QString, qint64>> records; // INDI, FAM, SOUR, REPO, OBJE, NOTE, SUBM, others
    std::optional<QString> headFile;
    std::optional<QString> headDate;
    SourceDetails source;
    // Null for a plain file; an archive reader fills it with the inner file and media entries.
    std::shared_ptr<const ArchiveDetails> archive;
};

struct ArchiveDetails {
    FileDetails ged;
    QStringList mediaEntries;
};

// The text that stands for the character set of a GEDCOM 7 file without a CHAR line.
QString gedcom7CharsetText();

// Reads every byte of source once, in pieces, with fixed memory however large the file is.
// Raises FileAccessError when reading fails. path is only recorded.
FileDetails AnalyzeFileDetails(ByteSource& source, const QString& path);

// Opens the file (its exact bytes as name, like every file the engine reads) and analyses it.
// Reading ends early, as at the end of the file, once superseded says so (it is asked before
// every read). Raises FileAccessError when the file cannot be opened or read, FileChangedError
// when it changed while it was read.
FileDetails AnalyzeFileDetails(const QString& path, const std::function<bool()>& superseded = {});
