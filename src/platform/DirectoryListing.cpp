/*
 * Lists one folder and reaches its files through it. On POSIX systems each listing holds a folder
 * descriptor, and every lookup, open and child listing goes through fstatat or openat relative to
 * it. On Windows a QDirIterator lists and every access uses the full path. A child's Impl points
 * at its parent listing, so handle() can rebuild a released descriptor by walking up that chain.
 * Errors are kept as errno values, made from QFileInfo on Windows.
 */
#include "DirectoryListing.h"

#include "NativePath.h"
#include "PseudoFileSystem.h"
#include "SequentialFile.h"
#include "StartRead.h"
#include "common/FileErrors.h"

#include <cerrno>
#include <cstring>
#include <vector>

#ifdef Q_OS_WIN
#include "WindowsFile.h"

#include <QDirIterator>
#include <QFileInfo>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN

// The folder's descriptor is held from the open on; the listing stream (with glibc's buffer of
// 32 KiB) only until its last entry has been read. A descriptor released to make room is opened
// again, relative to the nearest ancestor that holds one, when it is next needed.
struct DirectoryListing::Impl {
    mutable int fd = -1; // -1 when not open, or released; the stream's own while it is open
    DIR* dir = nullptr;  // while entries are still to be read
    // Points at the parent listing object itself; handle() reads its Impl through it when
    // reopening.
    const DirectoryListing* parent = nullptr;
    // Kept encoded, as the reopening steps in handle() join these bytes.
    QByteArray name; // native, relative to parent
    // Also what handle() opens by path when no ancestor holds a descriptor.
    QString folder;
    // Stays true after releaseHandle, which is how handle() tells a released descriptor from a
    // folder never opened.
    bool opened = false;
    int openError = 0;
    int readError = 0;
    // Decided once, from the descriptor at open.
    bool pseudo = false;
    Impl() = default;
    // fdopendir handed the descriptor to the stream, so while dir is set only closedir may close
    // it.
    ~Impl() {
        if (dir)
            ::closedir(dir); // closes fd too
        else if (fd >= 0)
            ::close(fd);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    // Takes the descriptor of a freshly opened folder (or the errno value of a failed open).
    void take(int openedFd) {
        // take must follow the open directly, as the open's failure is read from errno here.
        if (openedFd < 0) {
            openError = errno;
            return;
        }
        // On failure fdopendir leaves the descriptor to the caller, hence the close below.
        dir = ::fdopendir(openedFd);
        if (!dir) {
            openError = errno;
            ::close(openedFd);
            return;
        }
        fd = openedFd;
        opened = true;
        pseudo = OnPseudoFileSystem(fd);
    }
    // Every entry has been read: the stream and its buffer go, the descriptor stays (a copy of
    // it; when no descriptor is left for one, the stream stays as it is).
    void endStream() {
        if (!dir)
            return;
        // The copy is made before closedir so that, when no descriptor is free, the stream and its
        // descriptor simply stay open.
        const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (kept < 0)
            return;
        ::closedir(dir);
        dir = nullptr;
        fd = kept;
    }
    int handle() const;
};

namespace {
// O_DIRECTORY makes a non-folder fail to open; O_CLOEXEC keeps the descriptor from programs
// started later.
constexpr int kFolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// The longest relative path one reopening step names, well below PATH_MAX.
constexpr qsizetype kLongestStep = 2048;
} // namespace

// Returns the held descriptor, or rebuilds one that was released. way collects this listing and
// each ancestor without a descriptor, stopping at the first ancestor that holds one, or at the
// top, which is then opened by its full path. The collected names are then opened downward with
// openat. Example: c below released b below a, which holds fd 7. way is {c, b}, one openat(7,
// "b/c") follows, and only c keeps the result.
int DirectoryListing::Impl::handle() const {
    if (fd >= 0 || !opened)
        return fd;
    // The way down from the nearest ancestor holding its descriptor (or from the root, by path).
    std::vector<const Impl*> way{this};
    const Impl* from = parent ? parent->m_impl.get() : nullptr;
    while (from && from->fd < 0 && from->parent) {
        way.push_back(from);
        from = from->parent->m_impl.get();
    }
    int at = -1;
    if (from && from->fd >= 0) {
        at = from->fd;
    } else {
        // With no parent at all, the top is this listing itself, taken off way since its path is
        // opened directly.
        const Impl* top = from ? from : way.back();
        if (from == nullptr)
            way.pop_back();
        at = ::open(EncodeNativePath(top->folder).constData(), kFolderOpenFlags);
        if (at < 0)
            return -1;
        // An ancestor opened by path keeps its descriptor, so later reopenings below it start
        // there.
        if (top != this)
            top->fd = at;
        else
            return fd = at;
    }
    int current = at;
    bool ownCurrent = false;
    while (!way.empty()) {
        QByteArray step;
        // Each step takes at least one name, then adds names while the joined bytes stay under
        // kLongestStep. Two 1,000-byte names join into one 2,001-byte step; a third would need
        // another step.
        while (!way.empty() &&
               (step.isEmpty() || step.size() + way.back()->name.size() + 1 < kLongestStep)) {
            if (!step.isEmpty())
                step += '/';
            step += way.back()->name;
            way.pop_back();
        }
        const int next = ::openat(current, step.constData(), kFolderOpenFlags | O_NOFOLLOW);
        // errno is saved because close may change it.
        const int error = errno;
        // The starting descriptor belongs to an ancestor and is left open; only descriptors opened
        // by this loop are closed.
        if (ownCurrent)
            ::close(current);
        if (next < 0) {
            errno = error;
            return -1;
        }
        current = next;
        ownCurrent = true;
    }
    // The ancestors walked through stay released; only this listing stores the new descriptor.
    return fd = current;
}

// A root listing is opened by its path.
DirectoryListing::DirectoryListing(const QString& folder) : m_impl(std::make_unique<Impl>()) {
    m_impl->folder = folder;
    m_impl->take(::open(EncodeNativePath(folder).constData(), kFolderOpenFlags));
}

DirectoryListing::DirectoryListing(const DirectoryListing& parent, const QString& name,
                                   const QString& folder)
    : m_impl(std::make_unique<Impl>()) {
    // A null folder means the path is built from the parent's.
    m_impl->folder = folder.isNull() ? parent.folder() + name + QLatin1Char('/') : folder;
    m_impl->parent = &parent;
    m_impl->name = EncodeNativePath(name);
    // The child of a folder that never opened shares its error and opens nothing.
    if (!parent.isOpen()) {
        m_impl->openError = parent.openError();
        return;
    }
    const int at = parent.m_impl->handle();
    if (at < 0) {
        m_impl->openError = errno;
        return;
    }
    // O_NOFOLLOW: a folder replaced by a link since it was listed is not entered.
    m_impl->take(::openat(at, m_impl->name.constData(), kFolderOpenFlags | O_NOFOLLOW));
}

DirectoryListing::~DirectoryListing() = default;
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;

bool DirectoryListing::isOpen() const {
    return m_impl && m_impl->opened;
}

bool DirectoryListing::onPseudoFileSystem() const {
    return m_impl && m_impl->pseudo;
}

// False while entries remain unread, since the descriptor then belongs to the stream, and false
// when none is held.
bool DirectoryListing::releaseHandle() {
    if (!m_impl || m_impl->dir || m_impl->fd < 0)
        return false;
    ::close(m_impl->fd);
    m_impl->fd = -1;
    return true;
}

int DirectoryListing::openError() const {
    return m_impl->openError;
}

QString DirectoryListing::openErrorText() const {
    return isOpen() ? QString() : SystemErrorText(m_impl->openError);
}

int DirectoryListing::readError() const {
    return m_impl->readError;
}

const QString& DirectoryListing::folder() const {
    return m_impl->folder;
}

namespace {
// Maps readdir's d_type; links come out Unknown because the listing cannot tell what they point
// to.
EntryKind KindOfType(unsigned char type) {
    switch (type) {
    case DT_REG:
        return EntryKind::File;
    case DT_DIR:
        return EntryKind::Folder;
    case DT_FIFO:
    case DT_SOCK:
    case DT_CHR:
    case DT_BLK:
        return EntryKind::Other;
    default: // a link, or a file system that does not say
        return EntryKind::Unknown;
    }
}
} // namespace

// The returned name lives in the stream's entry, which the next readdir call may reuse.
const char* DirectoryListing::nextNative(EntryKind& kind) {
    if (!m_impl->dir)
        return nullptr;
    for (;;) {
        errno = 0; // readdir tells its end from a failure only by errno
        const dirent* d = ::readdir(m_impl->dir);
        if (!d) {
            // 0 at a normal end, since errno was cleared before readdir.
            m_impl->readError = errno;
            m_impl->endStream(); // the folder's descriptor stays
            return nullptr;
        }
        const char* name = d->d_name;
        // Skips "." and "..", comparing bytes up to the terminating zero.
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        kind = KindOfType(d->d_type);
        return name;
    }
}

int DirectoryListing::nativeHandle() const {
    return m_impl->handle();
}

bool DirectoryListing::next(ListingEntry& entry) {
    const char* name = nextNative(entry.kind);
    if (!name)
        return false;
    entry.name = DecodeNativePath(QByteArrayView(name));
    return true;
}

// Looks the name up first without following a link, to learn whether it is one, then again
// following it. A link to a folder becomes FolderLink and a link to a file becomes File; a broken
// link fails the second lookup.
bool DirectoryListing::describe(ListingEntry& entry) const {
    const int fd = m_impl->handle();
    if (fd < 0)
        return false;
    const QByteArray native = EncodeNativePath(entry.name);
    struct stat st {};
    if (::fstatat(fd, native.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const bool isLink = S_ISLNK(st.st_mode);
    if (isLink && ::fstatat(fd, native.constData(), &st, 0) != 0)
        return false; // a broken link
    if (S_ISREG(st.st_mode))
        entry.kind = EntryKind::File;
    else if (S_ISDIR(st.st_mode))
        entry.kind = isLink ? EntryKind::FolderLink : EntryKind::Folder;
    else
        entry.kind = EntryKind::Other;
    entry.size = qint64(st.st_size);
    // Seconds and nanoseconds become whole milliseconds, e.g. 2 s and 345,678,901 ns give 2,345.
    entry.lastWriteMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return true;
}

qint64 DirectoryListing::openAndReadStart(ListingEntry& entry, char* buffer,
                                          qint64 capacity) const {
    StartRead start;
    const int folderFd = m_impl->handle();
    if (folderFd < 0)
        RaiseFileAccessError(m_impl->folder + entry.name, m_impl->opened ? errno : EBADF);
    ReadStartAt(folderFd, EncodeNativePath(entry.name).constData(), start, false);
    if (start.openError != 0)
        RaiseFileAccessError(m_impl->folder + entry.name, start.openError);
    // The kind comes from the opened file, which has followed any link.
    entry.kind = start.regular  ? EntryKind::File
                 : start.folder ? EntryKind::Folder
                                : EntryKind::Other;
    if (!start.regular)
        return -1;
    entry.size = start.size;
    entry.lastWriteMs = start.lastWriteMs;
    // Capped so that no more than capacity bytes reach buffer.
    const qint64 got = qMin(start.got, capacity);
    std::memcpy(buffer, start.bytes.data(), size_t(got));
    return got;
}

bool DirectoryListing::containsFile(const QString& name) const {
    return facts(name).isFile;
}

PathFacts DirectoryListing::facts(const QString& name) const {
    const int fd = m_impl->handle();
    // An empty PathFacts when the folder's descriptor cannot be had.
    return fd >= 0 ? StatPathAt(fd, name) : PathFacts{};
}

QByteArray DirectoryListing::readFile(const QString& name, qint64 limit) const {
    const int fd = m_impl->handle();
    // An opened listing reports why reopening failed; one never opened reports its open error.
    if (fd < 0)
        RaiseFileAccessError(m_impl->folder + name, m_impl->opened ? errno : m_impl->openError);
    return ReadFileUpToAt(fd, name, m_impl->folder + name, limit);
}

SequentialFile DirectoryListing::openSequential(const QString& name, qint64 limit) const {
    const int fd = m_impl->handle();
    if (fd < 0)
        RaiseFileAccessError(m_impl->folder + name, m_impl->opened ? errno : m_impl->openError);
    return SequentialFile(fd, name, m_impl->folder + name, limit);
}

#else // Windows: the system attribute marks what is never listed.

struct DirectoryListing::Impl {
    QString folder;
    std::unique_ptr<QDirIterator> it;
    int openError = 0;
    int readError = 0; // QDirIterator does not tell
    // Holds the bytes nextNative returns, valid until its next call.
    QByteArray nativeName;
};

DirectoryListing::DirectoryListing(const QString& folder) : m_impl(std::make_unique<Impl>()) {
    m_impl->folder = folder;
    const QFileInfo info(folder);
    // The errno values are made from QFileInfo: a missing path gives ENOENT, an unreadable folder
    // EACCES, anything else ENOTDIR.
    if (info.isDir() && info.isReadable())
        m_impl->it = std::make_unique<QDirIterator>(
            folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    else
        m_impl->openError = !info.exists() ? ENOENT : info.isDir() ? EACCES : ENOTDIR;
}

// A child opens by its full path; the parent only lends that path.
DirectoryListing::DirectoryListing(const DirectoryListing& parent, const QString& name,
                                   const QString& folder)
    : DirectoryListing(folder.isNull() ? parent.m_impl->folder + name + QLatin1Char('/') : folder) {
}

DirectoryListing::~DirectoryListing() = default;
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;

bool DirectoryListing::isOpen() const {
    return m_impl && m_impl->it != nullptr;
}

bool DirectoryListing::onPseudoFileSystem() const {
    return false; // Windows has none
}

bool DirectoryListing::releaseHandle() {
    return false; // nothing held between calls
}

int DirectoryListing::openError() const {
    return m_impl->openError;
}

QString DirectoryListing::openErrorText() const {
    return isOpen() ? QString() : SystemErrorText(m_impl->openError);
}

int DirectoryListing::readError() const {
    return m_impl->readError;
}

const QString& DirectoryListing::folder() const {
    return m_impl->folder;
}

// Built on next, encoding the name into nativeName.
const char* DirectoryListing::nextNative(EntryKind& kind) {
    ListingEntry entry;
    if (!next(entry))
        return nullptr;
    m_impl->nativeName = EncodeNativePath(entry.name);
    kind = entry.kind;
    return m_impl->nativeName.constData();
}

int DirectoryListing::nativeHandle() const {
    return -1;
}

bool DirectoryListing::next(ListingEntry& entry) {
    if (!m_impl->it || !m_impl->it->hasNext())
        return false;
    m_impl->it->next();
    entry.name = m_impl->it->fileName();
    // The iterator's kind is not used, so every entry needs describe.
    entry.kind = EntryKind::Unknown;
    return true;
}

bool DirectoryListing::describe(ListingEntry& entry) const {
    const WindowsFileFacts facts = WindowsFileFactsOf(m_impl->folder + entry.name);
    if (!facts.exists)
        return false;
    if (facts.isFolder)
        entry.kind = facts.isLink ? EntryKind::FolderLink : EntryKind::Folder;
    else if (facts.isFile)
        entry.kind = EntryKind::File;
    else
        entry.kind = EntryKind::Other;
    entry.size = facts.size;
    entry.lastWriteMs = facts.lastWriteMs;
    return true;
}

qint64 DirectoryListing::openAndReadStart(ListingEntry& entry, char* buffer,
                                          qint64 capacity) const {
    const QString path = m_impl->folder + entry.name;
    // A folder returns -1 unread; anything else is opened and read as a file.
    if (WindowsFileFactsOf(path).isFolder) {
        entry.kind = EntryKind::Folder;
        return -1;
    }
    WindowsReadFile file(path);
    entry.kind = EntryKind::File;
    entry.size = file.size();
    entry.lastWriteMs = file.lastWriteMs();
    return file.readUpTo(buffer, capacity);
}

bool DirectoryListing::containsFile(const QString& name) const {
    return facts(name).isFile;
}

PathFacts DirectoryListing::facts(const QString& name) const {
    return StatPath(m_impl->folder + name);
}

QByteArray DirectoryListing::readFile(const QString& name, qint64 limit) const {
    return ReadFileUpTo(m_impl->folder + name, limit);
}

SequentialFile DirectoryListing::openSequential(const QString& name, qint64 limit) const {
    return SequentialFile(m_impl->folder + name, limit);
}
#endif
