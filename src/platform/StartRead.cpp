#include "StartRead.h"

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {
// The start reads' own calls. On Linux they go straight to the kernel: glibc wraps each open,
// read and close of a threaded process in its thread-cancellation bookkeeping, a few percent of
// a reader thread's time, and nothing here is ever cancelled.
int OpenIn(int folderHandle, const char* name, int flags) {
#ifdef __linux__
    return int(::syscall(SYS_openat, folderHandle, name, flags, 0));
#else
    return ::openat(folderHandle, name, flags);
#endif
}

ssize_t ReadInto(int fd, char* buffer, std::size_t size) {
#ifdef __linux__
    return ::syscall(SYS_read, fd, buffer, size);
#else
    return ::read(fd, buffer, size);
#endif
}
} // namespace

void CloseStartFile(int fd) {
#ifdef __linux__
    ::syscall(SYS_close, fd);
#else
    ::close(fd);
#endif
}

int StartReadOpenFlags() {
    return O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
}

void TakeFileStatus(qint64 size, qint64 lastWriteMs, unsigned mode, StartRead& out) {
    out.regular = S_ISREG(mode);
    out.folder = S_ISDIR(mode);
    out.size = size;
    out.lastWriteMs = lastWriteMs;
}

int OpenForStartRead(int folderHandle, const char* name, StartRead& out) {
    out.openError = 0;
    out.regular = out.folder = false;
    out.size = out.lastWriteMs = out.got = 0;
    out.statusSkipped = false;
    const int fd = folderHandle >= 0 ? OpenIn(folderHandle, name, StartReadOpenFlags()) : -1;
    if (fd < 0)
        out.openError = folderHandle >= 0 ? errno : EBADF;
    return fd;
}

void ReadWindowOf(int fd, StartRead& out) {
    ssize_t n;
    do {
        n = ReadInto(fd, out.bytes.data(), out.bytes.size());
    } while (n < 0 && errno == EINTR);
    out.got = n < 0 ? 0 : qint64(n);
}

void TakeStatusOf(int fd, StartRead& out) {
    struct stat st {};
    if (::fstat(fd, &st) == 0)
        TakeFileStatus(qint64(st.st_size),
                       qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000, st.st_mode,
                       out);
}

void ReadStartAt(int folderHandle, const char* name, StartRead& out) {
    const int fd = OpenForStartRead(folderHandle, name, out);
    if (fd >= 0)
        ReadOpenedStart(fd, out);
}

void ReadOpenedStart(int fd, StartRead& out) {
    TakeStatusOf(fd, out);
    if (out.regular)
        ReadWindowOf(fd, out);
    CloseStartFile(fd);
}
#endif
