#pragma once

// The system's file calls, counted, with one of them made to fail on demand.

#include "platform/FileCalls.h"

#include <QStringList>
#include <cerrno>
#include <map>

enum class FileCall {
    OpenForReading,
    Read,
    Status,
    CreateExclusive,
    SetPermissions,
    Write,
    Sync,
    Close,
    Rename,
    Remove,
    SyncFolder
};

class FaultyFileCalls : public FileCalls {
public:
    std::map<FileCall, int> counts;
    QStringList created; // the paths of the files made by createExclusive

    // Makes the `nth` call (counting from 1) of `call` fail with `error`, and every later one
    // too when `andLater` is set. A Write failing with error 0 writes nothing and says so.
    void failOn(FileCall call, int error, int nth = 1, bool andLater = true) {
        m_failing = call;
        m_error = error;
        m_nth = nth;
        m_andLater = andLater;
        m_armed = true;
    }
    // Every write takes at most this many bytes.
    void limitWrites(qint64 bytes) { m_writeLimit = bytes; }
    int count(FileCall call) const {
        const auto it = counts.find(call);
        return it == counts.end() ? 0 : it->second;
    }

    int openForReading(const QString& path) override {
        if (fails(FileCall::OpenForReading))
            return -1;
        return system().openForReading(path);
    }
    qint64 read(int fd, char* buffer, qint64 size) override {
        if (fails(FileCall::Read))
            return -1;
        return system().read(fd, buffer, size);
    }
    int status(const QString& path, FileStatus& out) override {
        return fails(FileCall::Status) ? -1 : system().status(path, out);
    }
    int status(int fd, FileStatus& out) override {
        return fails(FileCall::Status) ? -1 : system().status(fd, out);
    }
    int createExclusive(const QString& path, unsigned permissions) override {
        if (fails(FileCall::CreateExclusive))
            return -1;
        const int fd = system().createExclusive(path, permissions);
        if (fd >= 0)
            created << path;
        return fd;
    }
    int setPermissions(int fd, unsigned permissions) override {
        return fails(FileCall::SetPermissions) ? -1 : system().setPermissions(fd, permissions);
    }
    qint64 write(int fd, const char* data, qint64 size) override {
        if (fails(FileCall::Write))
            return m_error == 0 ? 0 : -1;
        return system().write(fd, data, m_writeLimit >= 0 ? qMin(size, m_writeLimit) : size);
    }
    int sync(int fd) override { return fails(FileCall::Sync) ? -1 : system().sync(fd); }
    int close(int fd) override {
        // The descriptor goes either way, as with the real call.
        const int closed = system().close(fd);
        return fails(FileCall::Close) ? -1 : closed;
    }
    int rename(const QString& from, const QString& to) override {
        return fails(FileCall::Rename) ? -1 : system().rename(from, to);
    }
    int remove(const QString& path) override {
        return fails(FileCall::Remove) ? -1 : system().remove(path);
    }
    int syncFolder(const QString& path) override {
        return fails(FileCall::SyncFolder) ? -1 : system().syncFolder(path);
    }

private:
    static FileCalls& system() { return SystemFileCalls(); }
    bool fails(FileCall call) {
        const int n = ++counts[call];
        if (!m_armed || call != m_failing || n < m_nth || (n > m_nth && !m_andLater))
            return false;
        errno = m_error;
        return true;
    }

    bool m_armed = false;
    FileCall m_failing = FileCall::Write;
    int m_error = 0;
    int m_nth = 1;
    bool m_andLater = true;
    qint64 m_writeLimit = -1;
};
