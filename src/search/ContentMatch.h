#pragma once

#include "CompanionLogFacts.h"
#include "common/DateTimeValue.h"
#include "common/SearchCriteria.h"
#include "platform/DirectoryListing.h"
#include "platform/StartRead.h"

#include <QString>
#include <optional>

// Letters (upper, lower, title, modifier, other) and decimal digits, per UTF-16 code unit.
bool IsWordCharacter(QChar c);

struct TextSearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// Searches text, up to its first NUL, for needle exactly as typed. Stops at the first match.
bool TextContains(QStringView text, QStringView needle, TextSearchOptions options);

// Whether text begins with "Torvex version", the mark of a companion log file.
bool IsTorvexLogText(QStringView text);

// Whether the candidate file name of the open folder holds ContainingText, looking into the
// file, its companion log file or both as InWhat says. Raises FileAccessError when a file it
// must read cannot be read.
bool ContentTest(const SearchCriteria& criteria, const DirectoryListing& folder,
                 const QString& name);
// The same, reading pieceBytes at a time (the first form reads kContentPieceBytes).
bool ContentTest(const SearchCriteria& criteria, const DirectoryListing& folder,
                 const QString& name, qint64 pieceBytes);

struct LogDate {
    DateTimeValue value = 0;
    QString text;
};

// The companion log file of a file is its name with ".log" appended, in the same folder.

// The date of the qualifying companion log file (one that begins with "Torvex version") of
// name in the open folder, or none. Raises FileAccessError when the log cannot be read.
std::optional<LogDate> CompanionLogDate(const DirectoryListing& folder, const QString& name);
// The same, its text made by texts (a search's own formatter, which keeps what it has made).
// listedAsFile: the folder's listing named the log a plain file, so that it may be opened
// straight away (no status query by name first); nothing else changes.
std::optional<LogDate> CompanionLogDate(const DirectoryListing& folder, const QString& name,
                                        DateTimeTextFormatter& texts, bool listedAsFile = false);
// Whether a log's start, as read for a pass, begins as a Torvex log; none when it does not tell
// (not opened, not a regular file, or read short of the bytes that decide).
std::optional<bool> StartTellsTorvexLog(const StartRead& start);
// The log called name (native bytes) in the folder open as folderHandle, opened at once: what its
// start tells, or none when it does not tell (only CompanionLogValue can then).
std::optional<CompanionLogFacts::Log> ReadCompanionLogAt(int folderHandle, const char* name);
// The date alone, without its text: safe on any thread.
std::optional<DateTimeValue> CompanionLogValue(const DirectoryListing& folder, const QString& name,
                                               bool listedAsFile = false);

// The last-write time in local time to the millisecond; 0 for a missing path or a folder.
DateTimeValue FileModifiedOrZero(const QString& path);
