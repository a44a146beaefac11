#include "StartRead.h"

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    const int fd = folderHandle >= 0 ? ::openat(folderHandle, name, StartReadOpenFlags()) : -1;
    if (fd < 0)
        out.openError = folderHandle >= 0 ? errno : EBADF;
    return fd;
}

void ReadWindowOf(int fd, StartRead& out) {
    ssize_t n;
    do {
        n = ::read(fd, out.bytes.data(), out.bytes.size());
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
    ::close(fd);
}
#endif
