#pragma once

#include "CompanionLogFacts.h"
#include "FolderEntries.h"
#include "NameExtension.h"
#include "RecentHeaderTexts.h"
#include "common/DateTimeValue.h"
#include "common/HeaderInfo.h"
#include "platform/DirectoryListing.h"
#include "platform/StartRead.h"

#include <QString>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

// How the starts of a folder's files are read: several at once through io_uring or a pool of
// threads, or one after the other. Whichever it is, the walk takes them in its own order.
enum class IoBackEnd { Auto, Uring, Threads, Sequential };

QString IoBackEndName(IoBackEnd backEnd);
std::optional<IoBackEnd> IoBackEndFromName(const QString& name);

// One file of a pass: an entry of the folder's listing that the listing calls a regular file.
struct StartFile {
    bool operator==(const StartFile&) const = default;

    std::uint32_t entry;
    // Its status (kind, size, date) is wanted only when its window may hold a header: a file
    // whose window holds none is of no further interest (a name with no GEDCOM or Torvex
    // extension). For those, the window is read first and the status query saved.
    bool statusIfHeader;
    // For the preparer only: which kind of extension the walk found in the name.
    NameExtension extension = NameExtension::Other;
    // Cells of the pass's CompanionLogFacts (-1: none). asLog: this file is the companion log of
    // another file of the pass, and leaves what its start tells there. companionLog: where this
    // file's own companion log, read in the same pass, leaves it.
    std::int32_t asLog = -1;
    std::int32_t companionLog = -1;
};

// A file's start as read, and what the preparer (if any) already made of it on the reader's
// thread, so that the walk, which must take the files one by one in order, has less to do.
struct FileStart {
    StartRead read;
    // The header analysis of the window (info), when analyzed.
    bool analyzed = false;
    HeaderInfo info;
    // The companion log's date, when logTaken: logDate when a qualifying log is there, else
    // logFailure when reading it failed (raised again by the walk, in its order).
    bool logTaken = false;
    std::optional<DateTimeValue> logDate;
    std::exception_ptr logFailure;
    // Otherwise, when logs is not null, the companion log is read later in the same pass: what
    // it told may be in cell companionLog of logs by the time the walk gets to this file.
    const CompanionLogFacts* logs = nullptr;
    std::int32_t companionLog = -1;
    // The name as text, when not null.
    QString name;
};

// Works out what it can of one read file, on whichever thread read it. Called concurrently for
// different files of one pass: it must keep no state of its own. recent is the calling thread's;
// logs holds what the pass has read so far of its companion logs. folderHandle: the folder's
// descriptor in the calling thread's own descriptor table, or -1 when the thread shares the
// listing's (then it may use the listing itself).
class StartPreparer {
public:
    virtual ~StartPreparer() = default;
    virtual void prepare(const DirectoryListing& listing, const FolderEntries& entries,
                         const StartFile& file, FileStart& out, RecentHeaderTexts& recent,
                         const CompanionLogFacts& logs, int folderHandle) const = 0;
};

// Leaves in logs what the starts of count files just read tell of those that are companion logs.
void LeaveCompanionLogs(CompanionLogFacts& logs, const StartFile* files, const FileStart* starts,
                        std::size_t count);
// Clears what an earlier file of the same slot left, then prepares it (nothing without preparer).
void PrepareStart(const StartPreparer* preparer, const DirectoryListing& listing,
                  const FolderEntries& entries, const StartFile& file, FileStart& out,
                  RecentHeaderTexts& recent, const CompanionLogFacts& logs, int folderHandle = -1);
// The cells that files name, for CompanionLogFacts::reset.
std::size_t CompanionLogCells(const std::vector<StartFile>& files);
// Pairs each file of a pass (files, in listing order) with its companion log when the listing
// calls the log a file and the pass reads it too, numbering the cells from 0. Such a log's
// status is then always taken: its date is wanted.
void LinkCompanionLogs(const FolderEntries& entries, std::vector<StartFile>& files);

#ifndef Q_OS_WIN
// Opens the file relative to the folder descriptor and reads its start, as ReadStartAt does,
// but without asking its status when file.statusIfHeader and its window holds no header (then
// out.statusSkipped).
void ReadStartOf(int folderHandle, const FolderEntries& entries, StartFile file, StartRead& out);
// The steps of ReadStartOf after the open (OpenForStartRead); closes fd.
void FinishStartRead(int fd, StartFile file, StartRead& out);
#endif

// Reads the starts of one pass's files, perhaps ahead of the walk, and hands them out in order.
class StartReader {
public:
    virtual ~StartReader() = default;
    // The files of one pass: entries of the open listing, in the order they will be taken. The
    // listing, the entries and the preparer (may be null) stay as they are until end().
    virtual void begin(const DirectoryListing& listing, const FolderEntries& entries,
                       std::vector<StartFile> files, const StartPreparer* preparer = nullptr) = 0;
    // The start of the k-th file of the pass, prepared; k counts up from 0 without gaps. Valid
    // until the next call; the caller may move its texts out (so that the thread that prepared
    // them does not share their reference counts with the walk).
    virtual FileStart& take(std::size_t k) = 0;
    // Ends the pass early or at its end: what was read ahead is dropped, and nothing of the pass
    // runs on after it returns.
    virtual void end() = 0;
    // Whether offered passes are read ahead: only then is listing a folder early worth it.
    virtual bool readsAhead() const { return false; }
    // The pass that will most likely begin after the current one (the next folder's, say), so
    // that its starts can be read while the walk is still busy before it. A begin() with the same
    // listing, entries, files and preparer takes over what was read; any other begin() drops
    // it. The listing, the entries and the preparer stay as they are until then or withdraw().
    virtual void offer(const DirectoryListing& listing, const FolderEntries& entries,
                       std::vector<StartFile> files, const StartPreparer* preparer) {
        Q_UNUSED(listing);
        Q_UNUSED(entries);
        Q_UNUSED(files);
        Q_UNUSED(preparer);
    }
    // Drops the offered pass over entries, if there is one: nothing of it runs on after this.
    virtual void withdraw(const FolderEntries& entries) { Q_UNUSED(entries); }
    virtual IoBackEnd backEnd() const = 0;
};

// The reader for wanted. Auto takes io_uring, else the thread pool; a forced io_uring that the
// system refuses (an old kernel, a container's seccomp rules) falls back the same way.
std::unique_ptr<StartReader> MakeStartReader(IoBackEnd wanted);
