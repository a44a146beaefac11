/*
 * Reads files and queries paths without ever writing. Outside Windows it opens with openat,
 * `O_NONBLOCK` and `O_CLOEXEC`, refuses folders with `EISDIR`, and reads bytes only from regular
 * files outside the kernel's pseudo file systems. On Windows it goes through `WindowsReadFile`.
 * Every failure to open ends in `RaiseFileAccessError`, which throws `FileAccessError` carrying
 * the errno and its system text. The `At` variants resolve a name against an open folder
 * descriptor, and the plain variants pass `AT_FDCWD`.
 */
#include "NativeFile.h"

#include "NativePath.h"
#include "PseudoFileSystem.h"
#include "common/FileErrors.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_WIN
#include "WindowsFile.h"
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN
namespace {
// Bytes a file opened for reading has to read: its size when it is a regular file on an
// ordinary file system, else none (a FIFO or a device may never end, a kernel file may give
// away what it holds).
qint64 ReadableSize(int fd, const struct stat& st) {
    // A regular file whose stat reports 4096 bytes gives 4096, or 0 when `OnPseudoFileSystem`
    // recognises its file system; a FIFO or device gives 0 whatever its size.
    return S_ISREG(st.st_mode) && !OnPseudoFileSystem(fd) ? qint64(st.st_size) : 0;
}

// A read-only descriptor for a regular file; O_NONBLOCK so that a FIFO cannot hang the open.
class ReadOnlyFile {
public:
    ReadOnlyFile(int folderFd, const QString& name, const QString& displayPath) {
        const QByteArray native = EncodeNativePath(name);
        // The name is resolved against `folderFd`, so `AT_FDCWD` means the working folder and an
        // absolute name ignores `folderFd`.
        m_fd = ::openat(folderFd, native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0)
            RaiseFileAccessError(displayPath, errno);
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) {
            // errno is saved first because the close below may overwrite it.
            const int error = errno;
            ::close(m_fd);
            RaiseFileAccessError(displayPath, error);
        }
        // A folder opens fine with `O_RDONLY`, so it has to be refused explicitly after fstat.
        if (S_ISDIR(st.st_mode)) {
            ::close(m_fd);
            RaiseFileAccessError(displayPath, EISDIR);
        }
        m_size = ReadableSize(m_fd, st);
    }
    // Each throwing path in the constructor closes the descriptor itself, since a destructor never
    // runs for an object whose constructor threw.
    ~ReadOnlyFile() { ::close(m_fd); }
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int fd() const { return m_fd; }
    qint64 size() const { return m_size; }

private:
    int m_fd = -1;
    qint64 m_size = 0;
};

PathFacts FactsOf(const struct stat& st) {
    PathFacts facts;
    facts.exists = true;
    facts.isFile = S_ISREG(st.st_mode);
    facts.isFolder = S_ISDIR(st.st_mode);
    facts.size = qint64(st.st_size);
    // Seconds and nanoseconds fold into milliseconds: `tv_sec` 5 and `tv_nsec` 250000000 give
    // 5250.
    facts.lastWriteMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return facts;
}
} // namespace

QString SystemErrorText(int error) {
    // strerror's text is in the locale's encoding, hence `fromLocal8Bit`.
    return QString::fromLocal8Bit(std::strerror(error));
}

void RaiseFileAccessError(const QString& displayPath, int error) {
    throw FileAccessError(displayPath, SystemErrorText(error), error);
}

qint64 ReadFileStart(const QString& path, char* buffer, qint64 capacity) {
    // open, read, close and nothing more: this runs for every file a search lists.
    const QByteArray native = EncodeNativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        RaiseFileAccessError(path, errno);
    struct stat st {};
    // If fstat fails, st stays zeroed: no folder is seen, `ReadableSize` gives 0, and the call
    // returns 0 without reading.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) { // a folder is no file to open
        ::close(fd);
        RaiseFileAccessError(path, EISDIR);
    }
    ssize_t got = 0;
    // Only one read is made, so fewer than capacity bytes may come back even from a long file.
    if (ReadableSize(fd, st) > 0) {
        do {
            got = ::read(fd, buffer, size_t(capacity));
        } while (got < 0 && errno == EINTR);
    }
    ::close(fd);
    return got < 0 ? 0 : qint64(got);
}

QByteArray ReadFileUpToAt(int folderFd, const QString& name, const QString& displayPath,
                          qint64 limit) {
    ReadOnlyFile file(folderFd, name, displayPath);
    // A 10 MiB file with a 1 MiB limit reads 1 MiB; a FIFO has size 0, so an empty array comes
    // back without any read.
    const qint64 wanted = qMin(file.size(), limit);
    QByteArray bytes(wanted, Qt::Uninitialized);
    qint64 total = 0;
    while (total < wanted) { // the file may shrink meanwhile: keep what was really read
        const ssize_t got = ::read(file.fd(), bytes.data() + total, size_t(wanted - total));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            RaiseFileAccessError(displayPath, errno);
        }
        if (got == 0)
            break;
        total += got;
    }
    bytes.truncate(total);
    return bytes;
}

QByteArray ReadFileUpTo(const QString& path, qint64 limit) {
    return ReadFileUpToAt(AT_FDCWD, path, path, limit);
}

PathFacts StatPathAt(int folderFd, const QString& name) {
    struct stat st {};
    // Flags 0 follow symbolic links; any failure yields default facts with exists false.
    if (::fstatat(folderFd, EncodeNativePath(name).constData(), &st, 0) != 0)
        return PathFacts{};
    return FactsOf(st);
}

PathFacts StatPath(const QString& path) {
    return StatPathAt(AT_FDCWD, path);
}

#else // Windows: through the \\?\ form (WindowsFile), reading disk files only.

QString SystemErrorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void RaiseFileAccessError(const QString& displayPath, int error) {
    throw FileAccessError(displayPath, SystemErrorText(error), error);
}

qint64 ReadFileStart(const QString& path, char* buffer, qint64 capacity) {
    WindowsReadFile file(path);
    return file.readUpTo(buffer, capacity);
}

QByteArray ReadFileUpTo(const QString& path, qint64 limit) {
    WindowsReadFile file(path);
    const qint64 wanted = qMin(file.size(), limit);
    QByteArray bytes(wanted, Qt::Uninitialized);
    // `readUpTo` may return fewer bytes than wanted, and truncate drops the uninitialised tail.
    bytes.truncate(file.readUpTo(bytes.data(), wanted)); // keep what was really read
    return bytes;
}

PathFacts StatPath(const QString& path) {
    PathFacts facts;
    const WindowsFileFacts file = WindowsFileFactsOf(path);
    facts.exists = file.exists;
    facts.isFile = file.isFile;
    facts.isFolder = file.isFolder;
    facts.size = file.size;
    facts.lastWriteMs = file.lastWriteMs;
    return facts;
}
#endif

// Uses stat, which follows links, so a link to a FIFO reports "FIFO". A missing path gives none
// just like a regular file. On Windows only folders are reported.
std::optional<QString> NonRegularKind(const QString& path) {
#ifdef Q_OS_WIN
    const WindowsFileFacts facts = WindowsFileFactsOf(path);
    if (facts.exists && facts.isFolder)
        return QStringLiteral("folder");
    return std::nullopt;
#else
    struct stat st {};
    if (::stat(EncodeNativePath(path).constData(), &st) != 0 || S_ISREG(st.st_mode))
        return std::nullopt;
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("folder");
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("FIFO");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("socket");
    if (S_ISBLK(st.st_mode))
        return QStringLiteral("block device");
    if (S_ISCHR(st.st_mode))
        return QStringLiteral("character device");
    // Any other file type, one that none of the tests above matches.
    return QStringLiteral("special file");
#endif
}
