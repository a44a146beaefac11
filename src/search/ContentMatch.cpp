#include "ContentMatch.h"

#include "AnsiSearch.h"
#include "DecodedContent.h"
#include "StreamTextSearch.h"
#include "WholeText.h"
#include "common/FileErrors.h"
#include "common/TextDecoding.h"
#include "common/TextHelpers.h"
#include "gedzip/GedzipArchive.h"
#include "platform/NativeFile.h"
#include "platform/NativePath.h"
#include "platform/SequentialFile.h"
#include "platform/StartRead.h"

#include <cerrno>

bool IsWordCharacter(QChar c) {
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

bool TextContains(QStringView text, QStringView needle, TextSearchOptions options) {
    qsizetype length = text.indexOf(QChar(0));
    if (length < 0)
        length = text.size();
    if (length == 0 || needle.size() > length)
        return false;
    const QStringView searched = text.first(length);
    const QString wanted = options.matchCase ? needle.toString() : UpperCodeUnits(needle);
    const qsizetype last = length - needle.size();
    const QChar* t = searched.data();
    const QChar* w = wanted.constData();
    const qsizetype m = wanted.size();

    auto equalAt = [&](qsizetype p) {
        if (options.matchCase) {
            for (qsizetype k = 0; k < m; ++k)
                if (t[p + k] != w[k])
                    return false;
        } else {
            for (qsizetype k = 0; k < m; ++k)
                if (UpperCodeUnit(t[p + k]) != w[k])
                    return false;
        }
        return true;
    };

    if (!options.wholeWord) {
        if (m == 0)
            return true;
        const QChar first = w[0];
        for (qsizetype p = 0; p <= last; ++p) {
            const QChar c = options.matchCase ? t[p] : UpperCodeUnit(t[p]);
            if (c == first && equalAt(p))
                return true;
        }
        return false;
    }

    auto endsWord = [&](qsizetype p) { return p + m >= length || !IsWordCharacter(t[p + m]); };
    if (equalAt(0) && endsWord(0))
        return true;
    bool previousIsWord = IsWordCharacter(t[0]);
    for (qsizetype p = 1; p <= last; ++p) {
        const bool isWord = IsWordCharacter(t[p]);
        if (isWord && !previousIsWord && equalAt(p) && endsWord(p))
            return true;
        previousIsWord = isWord;
    }
    return false;
}

namespace {
const QString& TorvexLogMark() {
    static const QString mark = QStringLiteral("Torvex version");
    return mark;
}
} // namespace

bool IsTorvexLogText(QStringView text) {
    return text.startsWith(TorvexLogMark());
}

namespace {
// Whether name's text, decoded as ReadWholeText decodes it, holds needle; read in pieces only
// as far as needed.
bool SourceContains(ByteSource& source, const QString& needle, TextSearchOptions options,
                    bool mustBeTorvexLog, bool decodeAsDetected, qint64 pieceBytes) {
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

// Whether name's text begins with the mark of a companion log file. The mark decides within
// the first bytes (a mark of three bytes, then at most four bytes a character), so no more is
// read; decoding cuts nothing before the point where the read stops.
// Enough bytes to tell a log by its first words in any encoding, mark included.
constexpr qint64 kDecidingBytes = 3 + 4 * 14;

bool BeginsAsTorvexLog(const DirectoryListing& folder, const QString& name) {
    SequentialFile file = folder.openSequential(name, kDecidingBytes);
    QByteArray start(kDecidingBytes, Qt::Uninitialized);
    qint64 size = 0;
    while (size < kDecidingBytes) {
        const qint64 got = file.read(start.data() + size, kDecidingBytes - size);
        if (got == 0)
            break;
        size += got;
    }
    start.truncate(size);
    return IsTorvexLogText(DecodeByMark(start));
}

DateTimeValue ModifiedOrZero(const PathFacts& facts) {
    if (!facts.exists || facts.isFolder)
        return 0;
    return DateTimeValueFromEpochMs(facts.lastWriteMs);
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
        const QString log = name + QStringLiteral(".log");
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
    if (!matched &&
        (criteria.InWhat == InWhatChoice::DataFiles || criteria.InWhat == InWhatChoice::AllFiles))
        matched = FileContains(folder, name, criteria.ContainingText, options, false,
                               criteria.DecodeAsDetected, pieceBytes);
    return matched;
}

std::optional<LogDate> CompanionLogDate(const DirectoryListing& folder, const QString& name) {
    DateTimeTextFormatter texts;
    return CompanionLogDate(folder, name, texts);
}

std::optional<LogDate> CompanionLogDate(const DirectoryListing& folder, const QString& name,
                                        DateTimeTextFormatter& texts, bool listedAsFile) {
    const std::optional<DateTimeValue> value = CompanionLogValue(folder, name, listedAsFile);
    if (!value)
        return std::nullopt;
    LogDate date;
    date.value = *value;
    date.text = texts.text(date.value);
    return date;
}

std::optional<bool> StartTellsTorvexLog(const StartRead& start) {
    const qint64 deciding = qMin(start.size, kDecidingBytes);
    if (start.openError != 0 || !start.regular || start.statusSkipped || start.got < deciding)
        return std::nullopt;
    return IsTorvexLogText(DecodeByMark(QByteArrayView(start.bytes.data(), deciding)));
}

std::optional<CompanionLogFacts::Log> ReadCompanionLogAt(int folderHandle, const char* name) {
#ifndef Q_OS_WIN
    StartRead start;
    ReadStartAt(folderHandle, name, start);
    if (const std::optional<bool> torvexLog = StartTellsTorvexLog(start))
        return CompanionLogFacts::Log{*torvexLog, DateTimeValueFromEpochMs(start.lastWriteMs)};
#else
    Q_UNUSED(folderHandle);
    Q_UNUSED(name);
#endif
    return std::nullopt;
}

std::optional<DateTimeValue> CompanionLogValue(const DirectoryListing& folder, const QString& name,
                                               bool listedAsFile) {
    const QString log = name + QStringLiteral(".log");
#ifndef Q_OS_WIN
    if (listedAsFile) {
        // One open, status and read. Whatever is not plainly a readable file now (gone,
        // replaced, unreadable, short) is told the careful way below, as before.
        if (const auto read =
                ReadCompanionLogAt(folder.nativeHandle(), EncodeNativePath(log).constData())) {
            if (!read->torvexLog)
                return std::nullopt;
            return read->date;
        }
    }
#else
    Q_UNUSED(listedAsFile);
#endif
    const PathFacts facts = folder.facts(log);
    if (!facts.isFile)
        return std::nullopt;
    try {
        if (!BeginsAsTorvexLog(folder, log))
            return std::nullopt;
    } catch (const FileAccessError& error) {
        if (error.systemError() != ENOENT)
            throw;
        return std::nullopt; // deleted since it was looked at: absent
    }
    return ModifiedOrZero(facts);
}

DateTimeValue FileModifiedOrZero(const QString& path) {
    return ModifiedOrZero(StatPath(path));
}
