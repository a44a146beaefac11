#include "SequentialFile.h"

#include "NativeFile.h"
#include "NativePath.h"
#include "PseudoFileSystem.h"
#include "common/FileErrors.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include "WindowsFile.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
SequentialFile::SequentialFile(int folderFd, const QString& name, const QString& displayPath,
                               qint64 limit)
    : m_displayPath(displayPath) {
    // O_NONBLOCK so that a FIFO cannot hang the open; only regular files have bytes to read.
    m_fd = ::openat(folderFd, EncodeNativePath(name).constData(),
                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (m_fd < 0)
        RaiseFileAccessError(displayPath, errno);
    struct stat st {};
    if (::fstat(m_fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(m_fd);
        RaiseFileAccessError(displayPath, error);
    }
    // A FIFO or a device may never end, a kernel file may give away what it holds: only a
    // regular file on an ordinary file system has bytes to read.
    m_remaining =
        S_ISREG(st.st_mode) && !OnPseudoFileSystem(m_fd) ? qMin(qint64(st.st_size), limit) : 0;
    if (m_remaining > (qint64(1) << 20)) // long files: ask for a larger read-ahead
        ::posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

SequentialFile::SequentialFile(const QString& path, qint64 limit)
    : SequentialFile(AT_FDCWD, path, path, limit) {}

SequentialFile::~SequentialFile() {
    ::close(m_fd);
}

qint64 SequentialFile::read(char* buffer, qint64 capacity) {
    const qint64 wanted = qMin(capacity, m_remaining);
    if (wanted <= 0)
        return 0;
    ssize_t got;
    do {
        got = ::read(m_fd, buffer, size_t(wanted));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        RaiseFileAccessError(m_displayPath, errno);
    // A file that shrank meanwhile ends early.
    m_remaining = got == 0 ? 0 : m_remaining - got;
    return qint64(got);
}

#else // Windows: through the \\?\ form (WindowsFile), reading disk files only.

struct SequentialFile::Impl {
    explicit Impl(const QString& path) : file(path) {}
    WindowsReadFile file;
};

SequentialFile::SequentialFile(const QString& path, qint64 limit)
    : m_displayPath(path), m_impl(new Impl(path)) {
    m_remaining = qMin(m_impl->file.size(), limit);
}

SequentialFile::~SequentialFile() {
    delete m_impl;
}

qint64 SequentialFile::read(char* buffer, qint64 capacity) {
    const qint64 wanted = qMin(capacity, m_remaining);
    if (wanted <= 0)
        return 0;
    const qint64 got = m_impl->file.read(buffer, wanted);
    m_remaining = got == 0 ? 0 : m_remaining - got;
    return got;
}
#endif
