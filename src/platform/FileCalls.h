#pragma once

#include <QString>
#include <QtGlobal>

// The few file-system calls that reading and replacing a settings file need, behind one small
// interface so that tests can make any of them fail. Every call behaves like its system call:
// -1 (and errno set) on failure.
// What a status call tells of a file.
struct FileStatus {
    bool regular = false;     // a plain file: not a folder, a FIFO, a device or a socket
    unsigned permissions = 0; // its permission bits (07777)
};

class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int openForReading(const QString& path) = 0;
    virtual qint64 read(int fd, char* buffer, qint64 size) = 0;
    // The status of what path names, links followed; of an open file.
    virtual int status(const QString& path, FileStatus& out) = 0;
    virtual int status(int fd, FileStatus& out) = 0;
    // Creates the file, failing with EEXIST when something of that name is there already, with
    // these permission bits less the umask's.
    virtual int createExclusive(const QString& path, unsigned permissions) = 0;
    // Sets an open file's permission bits exactly.
    virtual int setPermissions(int fd, unsigned permissions) = 0;
    virtual qint64 write(int fd, const char* data, qint64 size) = 0;
    // Forces the file's contents to the disk.
    virtual int sync(int fd) = 0;
    virtual int close(int fd) = 0;
    // Replaces `to` by `from` in one step.
    virtual int rename(const QString& from, const QString& to) = 0;
    virtual int remove(const QString& path) = 0;
    // Forces the folder's entries (a rename in it) to the disk.
    virtual int syncFolder(const QString& path) = 0;
};

// The operating system's own calls. Stateless.
FileCalls& SystemFileCalls();
