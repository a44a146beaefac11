/*
 * Implements the FileCalls interface twice, once over the Windows C runtime and Win32 calls and
 * once over POSIX calls, and the preprocessor picks one per build. Each method passes straight
 * through to one system call or a short run of them, and keeps the -1-and-errno failure
 * convention. Fill turns a stat result into a FileStatus. SystemFileCalls hands out one
 * function-local static instance of the chosen class.
 */
#include "FileCalls.h"

#include <QFile>
#include <cerrno>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
#ifdef Q_OS_WIN
// Paths go to the wide-character CRT and Win32 calls as UTF-16, so no narrow code page conversion
// stands between a name and the call.
std::wstring Wide(const QString& path) {
    return path.toStdWString();
}

int Fill(const struct _stat64& st, FileStatus& out) {
    out.regular = (st.st_mode & _S_IFMT) == _S_IFREG;
    // Only the read, write and execute bits of owner, group and others are kept (0777), where the
    // POSIX Fill also keeps setuid, setgid and sticky (07777).
    out.permissions = unsigned(st.st_mode) & 0777u;
    return 0;
}

class WindowsFileCalls : public FileCalls {
public:
    int openForReading(const QString& path) override {
        return _wopen(Wide(path).c_str(), _O_RDONLY | _O_BINARY);
    }
    qint64 read(int fd, char* buffer, qint64 size) override {
        // _read takes an unsigned count and returns an int, so a request is capped at 1 GiB (1 <<
        // 30); asking for 3 GiB reads at most 1 GiB, and the caller sees a short read.
        return _read(fd, buffer, unsigned(qMin<qint64>(size, 1 << 30)));
    }
    int status(const QString& path, FileStatus& out) override {
        struct _stat64 st {};
        if (_wstat64(Wide(path).c_str(), &st) != 0)
            return -1;
        return Fill(st, out);
    }
    int status(int fd, FileStatus& out) override {
        struct _stat64 st {};
        if (_fstat64(fd, &st) != 0)
            return -1;
        return Fill(st, out);
    }
    // Windows keeps no permission bits of the POSIX kind: a file the user may write is all
    // there is, and a new one is made that way.
    int createExclusive(const QString& path, unsigned) override {
        return _wopen(Wide(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY,
                      _S_IREAD | _S_IWRITE);
    }
    int setPermissions(int, unsigned) override { return 0; }
    qint64 write(int fd, const char* data, qint64 size) override {
        // Capped at 1 GiB for the same reason as read; a short count means the rest is still to be
        // written.
        return _write(fd, data, unsigned(qMin<qint64>(size, 1 << 30)));
    }
    int sync(int fd) override { return _commit(fd); }
    int close(int fd) override { return _close(fd); }
    int rename(const QString& from, const QString& to) override {
        // MoveFileExW reports failure through GetLastError rather than errno, so errno is set by
        // hand to keep the -1-and-errno convention; the specific Windows reason is not passed on.
        if (MoveFileExW(Wide(from).c_str(), Wide(to).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return 0;
        errno = EACCES;
        return -1;
    }
    int remove(const QString& path) override { return _wremove(Wide(path).c_str()); }
    int syncFolder(const QString&) override { return 0; } // MOVEFILE_WRITE_THROUGH did it
};
#else
int Fill(const struct stat& st, FileStatus& out) {
    out.regular = S_ISREG(st.st_mode);
    out.permissions = unsigned(st.st_mode) & 07777u;
    return 0;
}

class PosixFileCalls : public FileCalls {
public:
    int openForReading(const QString& path) override {
        // Not held up by a named pipe put where the file should be.
        return ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    qint64 read(int fd, char* buffer, qint64 size) override {
        return ::read(fd, buffer, size_t(size));
    }
    int status(const QString& path, FileStatus& out) override {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return Fill(st, out);
    }
    int status(int fd, FileStatus& out) override {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return -1;
        return Fill(st, out);
    }
    int createExclusive(const QString& path, unsigned permissions) override {
        // O_CREAT with O_EXCL fails with EEXIST on any existing name, a symbolic link included, so
        // a returned descriptor is always for a new file; the umask bits are then removed from the
        // given mode.
        return ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      permissions & 07777u);
    }
    int setPermissions(int fd, unsigned permissions) override {
        // fchmod is not filtered by the umask, so it sets exactly the bits asked for, which
        // createExclusive cannot.
        return ::fchmod(fd, permissions & 07777u);
    }
    qint64 write(int fd, const char* data, qint64 size) override {
        return ::write(fd, data, size_t(size));
    }
    int sync(int fd) override { return ::fsync(fd); }
    int close(int fd) override { return ::close(fd); }
    int rename(const QString& from, const QString& to) override {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
    }
    int remove(const QString& path) override {
        return ::unlink(QFile::encodeName(path).constData());
    }
    int syncFolder(const QString& path) override {
        // O_DIRECTORY makes the open fail unless the path names a folder; syncing the folder
        // itself is what makes a rename inside it reach the disk.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        const int synced = ::fsync(fd);
        // errno is saved across close, so the caller sees the reason fsync failed even if close
        // changes errno.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return synced;
    }
};
#endif
} // namespace

FileCalls& SystemFileCalls() {
#ifdef Q_OS_WIN
    // A function-local static is built once, on the first call, even when several threads call at
    // once, and lives until the program ends.
    static WindowsFileCalls calls;
#else
    static PosixFileCalls calls;
#endif
    return calls;
}
