#pragma once

#include "NativeFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <memory>

class SequentialFile;

// What a listing tells about one entry before it is looked at more closely.
enum class EntryKind {
    File,       // a regular file, or a link to one
    Folder,     // a real folder (never a link to one)
    FolderLink, // a link to a folder: not entered, so link loops cannot trap a walk
    Other,      // FIFO, socket, device: treated as a system entry and never opened
    Unknown,    // the listing did not say; describe() finds out
};

struct ListingEntry {
    QString name;
    EntryKind kind = EntryKind::Unknown;
    qint64 size = 0;
    qint64 lastWriteMs = 0; // milliseconds since 1970-01-01 UTC
};

// The entries of one folder in the order the file system gives them, without "." and "..",
// read one at a time (nothing is collected or sorted). A folder that cannot be listed yields
// no entries and tells why. The listing is closed when the object goes.
//
// Every access to a file of the folder goes through the open listing (relative to its folder
// descriptor where the platform has one), so no path length limit applies to it, however deep
// the folder lies.
class DirectoryListing {
public:
    // folder ends with the path separator.
    explicit DirectoryListing(const QString& folder);
    // The subfolder name of an open listing's folder, opened relative to it. folder, when
    // given, is its full path as the caller holds it already (parent's, name, the separator),
    // kept shared rather than made again: a walk 3,000 folders deep holds 3,000 such paths.
    DirectoryListing(const DirectoryListing& parent, const QString& name,
                     const QString& folder = QString());
    ~DirectoryListing();
    DirectoryListing(DirectoryListing&&) noexcept;
    DirectoryListing& operator=(DirectoryListing&&) noexcept;
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    bool isOpen() const;
    // The folder lies on one of the kernel's own file systems (OnPseudoFileSystem), whose files
    // a search never opens.
    bool onPseudoFileSystem() const;
    // Closes the folder's descriptor, once every entry has been read, to make room when a walk
    // runs out of descriptors; whatever needs it later opens it again (relative to the nearest
    // ancestor listing that holds its own, in steps well below the longest path the system
    // takes). True when one was closed. The ancestors of a listing opened relative to its parent
    // must stay as long as it.
    bool releaseHandle();
    // Why the folder could not be opened: the errno value (0 when open, or where the platform
    // has none) and the system's message.
    int openError() const;
    QString openErrorText() const;
    // The errno value of a failure that ended the listing early (0 for a complete listing).
    int readError() const;
    // The folder's full path, ending with the separator: what errors name.
    const QString& folder() const;
    // The next entry's name and, where the listing knows it cheaply, its kind.
    bool next(ListingEntry& entry);
    // The same as next, with the name as the file system's bytes: valid until the next call,
    // null at the end.
    const char* nextNative(EntryKind& kind);
    // The folder's descriptor, for calls relative to it (opened again when released); -1 where
    // the platform has none or the folder is not open.
    int nativeHandle() const;
    // Looks the entry up (following a link to a file): fills kind, size and last-write time.
    // False when it vanished or is a broken link.
    bool describe(ListingEntry& entry) const;
    // Opens the entry for reading (following a link), fills kind, size and last-write time from
    // the open file, and when it is a regular file reads up to capacity bytes in one read (a
    // failed read counts as zero bytes) into buffer. Returns the byte count, or -1 when the
    // entry is not a regular file. Raises FileAccessError when it cannot be opened.
    qint64 openAndReadStart(ListingEntry& entry, char* buffer, qint64 capacity) const;
    // Whether name, in this folder, is a regular file (following a link).
    bool containsFile(const QString& name) const;
    // What the file system says about name in this folder, following links.
    PathFacts facts(const QString& name) const;
    // The bytes of name in this folder from the start, at most limit of them. Raises
    // FileAccessError, naming the full path, when it cannot be opened or read.
    QByteArray readFile(const QString& name, qint64 limit) const;
    // name in this folder opened for reading front to back, at most limit bytes. Raises
    // FileAccessError, naming the full path, when it cannot be opened.
    SequentialFile openSequential(const QString& name, qint64 limit) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
