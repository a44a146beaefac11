#pragma once

#include <QString>
#include <QtGlobal>

// The few file-system calls that reading and replacing a settings file need, behind one small
// interface so that tests can make any of them fail. Every call behaves like its system call:
// -1 (and errno set) on failure.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    virtual int openForReading(const QString& path) = 0;
    virtual qint64 read(int fd, char* buffer, qint64 size) = 0;
    // Creates the file, failing with EEXIST when something of that name is there already.
    virtual int createExclusive(const QString& path) = 0;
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
