#include "DirectoryListing.h"

#include "NativePath.h"
#include "PseudoFileSystem.h"
#include "SequentialFile.h"
#include "common/FileErrors.h"

#include <cerrno>

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifndef Q_OS_WIN

struct DirectoryListing::Impl {
    DIR* dir = nullptr;
    QString folder;
    int openError = 0;
    int readError = 0;
    bool pseudo = false;
    Impl() = default;
    ~Impl() {
        if (dir)
            ::closedir(dir);
    }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
};

namespace {
// The listing of an open folder descriptor, or null with openError set.
DIR* OpenListing(int fd, int& openError) {
    if (fd < 0) {
        openError = errno;
        return nullptr;
    }
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        openError = errno;
        ::close(fd);
    }
    return dir;
}
} // namespace

DirectoryListing::DirectoryListing(const QString& folder) : m_impl(std::make_unique<Impl>()) {
    m_impl->folder = folder;
    const QByteArray native = EncodeNativePath(folder);
    m_impl->dir = OpenListing(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC),
                              m_impl->openError);
    m_impl->pseudo = m_impl->dir && OnPseudoFileSystem(::dirfd(m_impl->dir));
}

DirectoryListing::DirectoryListing(const DirectoryListing& parent, const QString& name)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->folder = parent.folder() + name + QLatin1Char('/');
    if (!parent.isOpen()) {
        m_impl->openError = parent.openError();
        return;
    }
    const QByteArray native = EncodeNativePath(name);
    // O_NOFOLLOW: a folder replaced by a link since it was listed is not entered.
    m_impl->dir = OpenListing(::openat(::dirfd(parent.m_impl->dir), native.constData(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW),
                              m_impl->openError);
    m_impl->pseudo = m_impl->dir && OnPseudoFileSystem(::dirfd(m_impl->dir));
}

DirectoryListing::~DirectoryListing() = default;
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;

bool DirectoryListing::isOpen() const {
    return m_impl && m_impl->dir != nullptr;
}

bool DirectoryListing::onPseudoFileSystem() const {
    return m_impl && m_impl->pseudo;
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

const char* DirectoryListing::nextNative(EntryKind& kind) {
    if (!m_impl->dir)
        return nullptr;
    for (;;) {
        errno = 0; // readdir tells its end from a failure only by errno
        const dirent* d = ::readdir(m_impl->dir);
        if (!d) {
            m_impl->readError = errno;
            return nullptr;
        }
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        kind = KindOfType(d->d_type);
        return name;
    }
}

int DirectoryListing::nativeHandle() const {
    return m_impl->dir ? ::dirfd(m_impl->dir) : -1;
}

bool DirectoryListing::next(ListingEntry& entry) {
    if (!m_impl->dir)
        return false;
    for (;;) {
        errno = 0; // readdir tells its end from a failure only by errno
        const dirent* d = ::readdir(m_impl->dir);
        if (!d) {
            m_impl->readError = errno;
            return false;
        }
        const char* name = d->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
            continue;
        entry.name = DecodeNativePath(QByteArrayView(name));
        switch (d->d_type) {
        case DT_REG:
            entry.kind = EntryKind::File;
            break;
        case DT_DIR:
            entry.kind = EntryKind::Folder;
            break;
        case DT_FIFO:
        case DT_SOCK:
        case DT_CHR:
        case DT_BLK:
            entry.kind = EntryKind::Other;
            break;
        default: // a link, or a file system that does not say
            entry.kind = EntryKind::Unknown;
            break;
        }
        return true;
    }
}

bool DirectoryListing::describe(ListingEntry& entry) const {
    if (!m_impl->dir)
        return false;
    const int fd = ::dirfd(m_impl->dir);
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
    entry.lastWriteMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return true;
}

qint64 DirectoryListing::openAndReadStart(ListingEntry& entry, char* buffer,
                                          qint64 capacity) const {
    const QByteArray native = EncodeNativePath(entry.name);
    // Relative to the open folder: no walk down the whole path for every file.
    const int fd = m_impl->dir ? ::openat(::dirfd(m_impl->dir), native.constData(),
                                          O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)
                               : -1;
    if (fd < 0)
        RaiseFileAccessError(m_impl->folder + entry.name, m_impl->dir ? errno : EBADF);
    struct stat st {};
    qint64 got = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        entry.kind = EntryKind::File;
        entry.size = qint64(st.st_size);
        entry.lastWriteMs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        ssize_t n;
        do {
            n = ::read(fd, buffer, size_t(capacity));
        } while (n < 0 && errno == EINTR);
        got = n < 0 ? 0 : qint64(n);
    } else {
        entry.kind = S_ISDIR(st.st_mode) ? EntryKind::Folder : EntryKind::Other;
    }
    ::close(fd);
    return got;
}

bool DirectoryListing::containsFile(const QString& name) const {
    return facts(name).isFile;
}

PathFacts DirectoryListing::facts(const QString& name) const {
    return m_impl->dir ? StatPathAt(::dirfd(m_impl->dir), name) : PathFacts{};
}

QByteArray DirectoryListing::readFile(const QString& name, qint64 limit) const {
    if (!m_impl->dir)
        RaiseFileAccessError(m_impl->folder + name, m_impl->openError);
    return ReadFileUpToAt(::dirfd(m_impl->dir), name, m_impl->folder + name, limit);
}

SequentialFile DirectoryListing::openSequential(const QString& name, qint64 limit) const {
    if (!m_impl->dir)
        RaiseFileAccessError(m_impl->folder + name, m_impl->openError);
    return SequentialFile(::dirfd(m_impl->dir), name, m_impl->folder + name, limit);
}

#else // Windows: the system attribute marks what is never listed.

struct DirectoryListing::Impl {
    QString folder;
    std::unique_ptr<QDirIterator> it;
    int openError = 0;
    int readError = 0; // QDirIterator does not tell
    QByteArray nativeName;
};

DirectoryListing::DirectoryListing(const QString& folder) : m_impl(std::make_unique<Impl>()) {
    m_impl->folder = folder;
    const QFileInfo info(folder);
    if (info.isDir() && info.isReadable())
        m_impl->it = std::make_unique<QDirIterator>(
            folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    else
        m_impl->openError = !info.exists() ? ENOENT : info.isDir() ? EACCES : ENOTDIR;
}

DirectoryListing::DirectoryListing(const DirectoryListing& parent, const QString& name)
    : DirectoryListing(parent.m_impl->folder + name + QLatin1Char('/')) {}

DirectoryListing::~DirectoryListing() = default;
DirectoryListing::DirectoryListing(DirectoryListing&&) noexcept = default;
DirectoryListing& DirectoryListing::operator=(DirectoryListing&&) noexcept = default;

bool DirectoryListing::isOpen() const {
    return m_impl && m_impl->it != nullptr;
}

bool DirectoryListing::onPseudoFileSystem() const {
    return false; // Windows has none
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
    entry.kind = EntryKind::Unknown;
    return true;
}

bool DirectoryListing::describe(ListingEntry& entry) const {
    const QFileInfo info(m_impl->folder + entry.name);
    if (!info.exists())
        return false;
    if (info.isDir())
        entry.kind = info.isSymLink() ? EntryKind::FolderLink : EntryKind::Folder;
    else if (info.isFile())
        entry.kind = EntryKind::File;
    else
        entry.kind = EntryKind::Other;
    entry.size = info.size();
    entry.lastWriteMs = info.lastModified().toMSecsSinceEpoch();
    return true;
}

qint64 DirectoryListing::openAndReadStart(ListingEntry& entry, char* buffer,
                                          qint64 capacity) const {
    const QString path = m_impl->folder + entry.name;
    QFile file(path);
    const QFileInfo info(path);
    if (info.isDir()) {
        entry.kind = EntryKind::Folder;
        return -1;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw FileAccessError(path, file.errorString());
    entry.kind = EntryKind::File;
    entry.size = info.size();
    entry.lastWriteMs = info.lastModified().toMSecsSinceEpoch();
    const qint64 got = file.read(buffer, capacity);
    return got < 0 ? 0 : got;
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
