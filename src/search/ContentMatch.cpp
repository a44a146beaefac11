/*
 * Decides whether a candidate file's text holds the search text by reading the companion log, the
 * file, or both, as the criteria choose. ContentTest tries the log first, and a log counts only
 * when its decoded text begins with the Torvex mark. The data file is read only when the log did
 * not match. FileContains turns a gedzip archive into a source for its gedcom.ged. SourceContains
 * either decodes the whole text as detected or streams it in pieces of pieceBytes.
 */
#include "ContentMatch.h"

#include "AnsiSearch.h"
#include "CompanionLog.h"
#include "DecodedContent.h"
#include "StreamTextSearch.h"
#include "TextMatch.h"
#include "WholeText.h"
#include "common/FileErrors.h"
#include "gedzip/GedzipArchive.h"
#include "platform/SequentialFile.h"

#include <cerrno>

namespace {
// Whether name's text, decoded as ReadWholeText decodes it, holds needle; read in pieces only
// as far as needed.
bool SourceContains(ByteSource& source, const QString& needle, TextSearchOptions options,
                    bool mustBeTorvexLog, bool decodeAsDetected, qint64 pieceBytes) {
    // An empty prefix demands nothing; for a log, the mark must open the decoded text, so a log
    // that holds the search text but lacks the mark does not match.
    const QStringView prefix = mustBeTorvexLog ? QStringView(TorvexLogMark()) : QStringView();
    if (decodeAsDetected)
        return DecodedContains(source, kWholeTextReadLimit, needle, options, prefix);
    StreamSearchSettings settings;
    settings.pieceBytes = pieceBytes;
    settings.requiredPrefix = prefix;
    return StreamContains(source, needle, options, settings);
}

bool FileContains(const DirectoryListing& folder, const QString& name, const QString& needle,
                  TextSearchOptions options, bool mustBeTorvexLog, bool decodeAsDetected,
                  qint64 pieceBytes) {
    if (!mustBeTorvexLog && IsGedzipName(name)) {
        // An archive's text is its gedcom.ged, under the same limit; one that cannot be read
        // has no text to match.
        GedzipArchive archive = OpenGedzip(folder, name);
        const std::unique_ptr<ByteSource> gedcom = archive.openGedcom(kWholeTextReadLimit);
        return gedcom &&
               SourceContains(*gedcom, needle, options, false, decodeAsDetected, pieceBytes);
    }
    SequentialFile file = folder.openSequential(name, kWholeTextReadLimit);
    return SourceContains(file, needle, options, mustBeTorvexLog, decodeAsDetected, pieceBytes);
}
} // namespace

bool ContentTest(const SearchCriteria& criteria, const DirectoryListing& folder,
                 const QString& name) {
    return ContentTest(criteria, folder, name, kContentPieceBytes);
}

bool ContentTest(const SearchCriteria& criteria, const DirectoryListing& folder,
                 const QString& name, qint64 pieceBytes) {
    const TextSearchOptions options{criteria.MatchCase, criteria.WholeWord};
    bool matched = false;
    if (criteria.InWhat == InWhatChoice::LogFiles || criteria.InWhat == InWhatChoice::AllFiles) {
        const QString log = CompanionLogName(name);
        // Looked up first so that a file with no log is never opened; a log removed between this
        // check and the open raises ENOENT, which is caught below.
        if (folder.facts(log).isFile) {
            try {
                matched = FileContains(folder, log, criteria.ContainingText, options, true,
                                       criteria.DecodeAsDetected, pieceBytes);
            } catch (const FileAccessError& error) {
                if (error.systemError() != ENOENT)
                    throw;
                // deleted since it was looked at: absent
            }
        }
    }
    // With AllFiles, a match in the log spares reading the data file.
    if (!matched &&
        (criteria.InWhat == InWhatChoice::DataFiles || criteria.InWhat == InWhatChoice::AllFiles))
        matched = FileContains(folder, name, criteria.ContainingText, options, false,
                               criteria.DecodeAsDetected, pieceBytes);
    return matched;
}
