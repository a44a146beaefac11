#include "CompanionLog.h"

#include "common/FileErrors.h"
#include "common/TextDecoding.h"
#include "common/TextHelpers.h"
#include "platform/NativeFile.h"
#include "platform/NativePath.h"
#include "platform/SequentialFile.h"
#include "platform/StartRead.h"

#include <cerrno>

QString CompanionLogName(const QString& file) {
    return file + QLatin1String(kCompanionLogSuffix.data(), qsizetype(kCompanionLogSuffix.size()));
}

bool IsLogFileName(const QString& path) {
    return UpperCodeUnits(ExtensionOf(path)) == QLatin1String(".LOG");
}

QString DataFileOfLog(const QString& logPath) {
    return logPath.chopped(ExtensionOf(logPath).size());
}

const QString& TorvexLogMark() {
    static const QString mark = QStringLiteral("Torvex version");
    return mark;
}

bool IsTorvexLogText(QStringView text) {
    return text.startsWith(TorvexLogMark());
}

namespace {
// Enough bytes to tell a log by its first words in any encoding: a byte-order mark of three
// bytes, then at most four bytes a character of the mark.
constexpr qint64 kDecidingBytes = 3 + 4 * 14;

// Whether name's text begins with the mark of a companion log file. No more is read than decides
// it; decoding cuts nothing before the point where the read stops.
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

#ifndef Q_OS_WIN
// A log as its start told it.
struct LogStart {
    bool torvexLog = false; // it begins as a Torvex log
    DateTimeValue date = 0; // its last write
};

// Whether a log's start begins as a Torvex log; none when it does not tell (not opened, not a
// regular file, or read short of the bytes that decide).
std::optional<bool> StartTellsTorvexLog(const StartRead& start) {
    const qint64 deciding = qMin(start.size, kDecidingBytes);
    if (start.openError != 0 || !start.regular || start.onPseudoFileSystem || start.got < deciding)
        return std::nullopt;
    return IsTorvexLogText(DecodeByMark(QByteArrayView(start.bytes.data(), deciding)));
}

// The log called name (native bytes) in the folder open as folderHandle, opened at once: what
// its start tells, or none when it does not tell.
std::optional<LogStart> ReadCompanionLogAt(int folderHandle, const char* name) {
    StartRead start;
    ReadStartAt(folderHandle, name, start, true);
    if (const std::optional<bool> torvexLog = StartTellsTorvexLog(start))
        return LogStart{*torvexLog, DateTimeValueFromEpochMs(start.lastWriteMs)};
    return std::nullopt;
}
#endif

} // namespace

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

std::optional<DateTimeValue> CompanionLogValue(const DirectoryListing& folder, const QString& name,
                                               bool listedAsFile) {
    const QString log = CompanionLogName(name);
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
