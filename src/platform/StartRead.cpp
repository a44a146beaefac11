#include "StartRead.h"

#include "PseudoFileSystem.h"

#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Plain library calls: calls straight to the kernel saved a few percent of a reader thread's
// time, but ThreadSanitizer cannot see them, and then takes every reuse of a descriptor number
// for a race.
int OpenIn(int folderHandle, const char* name, int flags) {
    return ::openat(folderHandle, name, flags);
}

ssize_t ReadInto(int fd, char* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}
} // namespace

void CloseStartFile(int fd) {
    ::close(fd);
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

namespace {
// Looks at where name lies without opening it for reading (O_PATH reaches no file system's
// open): true, with out's status filled in, when that is a pseudo file system.
bool OnPseudoFileSystemAt(int folderHandle, const char* name, StartRead& out) {
    const int probe = ::openat(folderHandle, name, O_PATH | O_CLOEXEC);
    if (probe < 0)
        return false; // the open that follows tells why
    const bool pseudo = OnPseudoFileSystem(probe);
    if (pseudo) {
        TakeStatusOf(probe, out);
        out.onPseudoFileSystem = true;
    }
    ::close(probe);
    return pseudo;
}
} // namespace

int OpenForStartRead(int folderHandle, const char* name, StartRead& out, bool listedAsFile) {
    out.openError = 0;
    out.regular = out.folder = false;
    out.size = out.lastWriteMs = out.got = 0;
    out.onPseudoFileSystem = false;
    if (!listedAsFile && folderHandle >= 0 && OnPseudoFileSystemAt(folderHandle, name, out))
        return -1;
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

void ReadStartAt(int folderHandle, const char* name, StartRead& out, bool listedAsFile) {
    const int fd = OpenForStartRead(folderHandle, name, out, listedAsFile);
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
