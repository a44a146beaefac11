#pragma once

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

// How the starts of a folder's files are read: ahead of the walk by a pool of threads, or one
// after the other when the walk takes them. Either way the walk takes them in its own order.
enum class IoBackEnd { Auto, Threads, Sequential };

QString IoBackEndName(IoBackEnd backEnd);
std::optional<IoBackEnd> IoBackEndFromName(const QString& name);

// One file a pass opens: an entry of the folder's listing that the listing calls a regular file.
struct FileToOpen {
    bool operator==(const FileToOpen&) const = default;

    std::uint32_t entry;
    // The listing itself called it a regular file (not a link, nor an entry of unknown kind), so
    // it lies on the folder's own file system, which is an ordinary one.
    bool listedAsFile;
    // Which kind of extension the walk found in the name.
    NameExtension extension = NameExtension::Other;
};

// A file's start as read, and what the preparer (if any) already made of it on the reader's
// thread, so that the walk, which must take the files one by one in order, has less to do.
struct PreparedStart {
    StartRead read;
    // The header analysis of the window (info), when analyzed.
    bool analyzed = false;
    HeaderInfo info;
    // The companion log's date, when logTaken: logDate when a qualifying log is there, else
    // logFailure when reading it failed (raised again by the walk, in its order).
    bool logTaken = false;
    std::optional<DateTimeValue> logDate;
    std::exception_ptr logFailure;
    // The name as text, when not null.
    QString name;
};

// Works out what it can of one read file, on whichever thread read it. Called concurrently for
// different files of one pass: it must keep no state of its own. recent is the calling thread's.
class StartPreparer {
public:
    virtual ~StartPreparer() = default;
    virtual void prepare(const DirectoryListing& listing, const FolderEntries& entries,
                         const FileToOpen& file, PreparedStart& out,
                         RecentHeaderTexts& recent) const = 0;
};

// Clears what an earlier file of the same slot left, then prepares it (nothing without preparer).
void PrepareStart(const StartPreparer* preparer, const DirectoryListing& listing,
                  const FolderEntries& entries, const FileToOpen& file, PreparedStart& out,
                  RecentHeaderTexts& recent);
// Opens the file and reads its start into out, as ReadStartAt does.
void ReadStart(const DirectoryListing& listing, const FolderEntries& entries, FileToOpen file,
               StartRead& out);
#ifndef Q_OS_WIN
// The same, relative to the folder's descriptor.
void ReadStartOf(int folderHandle, const FolderEntries& entries, FileToOpen file, StartRead& out);
#endif

// Reads the starts of one pass's files, perhaps ahead of the walk, and hands them out in order.
class StartReader {
public:
    virtual ~StartReader() = default;
    // The files of one pass: entries of the open listing, in the order they will be taken. The
    // listing, the entries and the preparer (may be null) stay as they are until end().
    virtual void begin(const DirectoryListing& listing, const FolderEntries& entries,
                       std::vector<FileToOpen> files, const StartPreparer* preparer = nullptr) = 0;
    // The start of the k-th file of the pass, prepared; k counts up from 0 without gaps. Valid
    // until the next call; the caller may move its texts out (so that the thread that prepared
    // them does not share their reference counts with the walk).
    virtual PreparedStart& take(std::size_t k) = 0;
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
                       std::vector<FileToOpen> files, const StartPreparer* preparer) {
        Q_UNUSED(listing);
        Q_UNUSED(entries);
        Q_UNUSED(files);
        Q_UNUSED(preparer);
    }
    // Drops the offered pass over entries, if there is one: nothing of it runs on after this.
    virtual void withdraw(const FolderEntries& entries) { Q_UNUSED(entries); }
    virtual IoBackEnd backEnd() const = 0;
};
