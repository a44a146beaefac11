#pragma once

#include "common/DateTimeValue.h"
#include "platform/DirectoryListing.h"

#include <QString>
#include <optional>
#include <string_view>

// A file's companion log is the file's full name with ".log" appended, in the same folder. It
// counts as one only when its text begins with "Torvex version"; its date is its last write.

// What is appended to a file's name to name its log, as the file system's bytes.
inline constexpr std::string_view kCompanionLogSuffix = ".log";

// The companion log's name or path for a file's name or path.
QString CompanionLogName(const QString& file);
// Whether path names a log file by its extension (any letter case).
bool IsLogFileName(const QString& path);
// The data file a log file belongs to: its path without the extension.
QString DataFileOfLog(const QString& logPath);

// Whether text begins with "Torvex version", the mark of a companion log file.
bool IsTorvexLogText(QStringView text);
// The mark itself, for searches that demand it at the start of a text.
const QString& TorvexLogMark();

struct LogDate {
    DateTimeValue value = 0;
    QString text;
};

// The date of the qualifying companion log file of name in the open folder, or none. Raises
// FileAccessError when the log cannot be read.
std::optional<LogDate> CompanionLogDate(const DirectoryListing& folder, const QString& name);
// The same, its text made by texts (a search's own formatter, which keeps what it has made).
// listedAsFile: the folder's listing named the log a plain file, so that it may be opened
// straight away (no status query by name first); nothing else changes.
std::optional<LogDate> CompanionLogDate(const DirectoryListing& folder, const QString& name,
                                        DateTimeTextFormatter& texts, bool listedAsFile = false);
// The date alone, without its text: safe on any thread.
std::optional<DateTimeValue> CompanionLogValue(const DirectoryListing& folder, const QString& name,
                                               bool listedAsFile = false);

// The last-write time in local time to the millisecond; 0 for a missing path or a folder.
DateTimeValue FileModifiedOrZero(const QString& path);
