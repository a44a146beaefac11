#pragma once

#include "DirectoryListing.h"
#include "FolderEntries.h"
#include "StartRead.h"

#include <QString>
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
    std::uint32_t entry;
    // Its status (kind, size, date) is wanted only when its window may hold a header: a file
    // whose window holds none is of no further interest (a name with no GEDCOM or Torvex
    // extension). For those, the window is read first and the status query saved.
    bool statusIfHeader;
};

#ifndef Q_OS_WIN
// Opens the file relative to the folder descriptor and reads its start, as ReadStartAt does,
// but without asking its status when file.statusIfHeader and its window holds no header (then
// out.statusSkipped).
void ReadStartOf(int folderHandle, const FolderEntries& entries, StartFile file, StartRead& out);
#endif

// Reads the starts of one pass's files, perhaps ahead of the walk, and hands them out in order.
class StartReader {
public:
    virtual ~StartReader() = default;
    // The files of one pass: entries of the open listing, in the order they will be taken. The
    // listing and the entries stay as they are until end().
    virtual void begin(const DirectoryListing& listing, const FolderEntries& entries,
                       std::vector<StartFile> files) = 0;
    // The start of the k-th file of the pass; k counts up from 0 without gaps. Valid until the
    // next call.
    virtual const StartRead& take(std::size_t k) = 0;
    // Ends the pass early or at its end: what was read ahead is dropped, and nothing of the pass
    // runs on after it returns.
    virtual void end() = 0;
    virtual IoBackEnd backEnd() const = 0;
};

// The reader for wanted. Auto takes io_uring, else the thread pool; a forced io_uring that the
// system refuses (an old kernel, a container's seccomp rules) falls back the same way.
std::unique_ptr<StartReader> MakeStartReader(IoBackEnd wanted);
