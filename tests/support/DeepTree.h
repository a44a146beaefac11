#pragma once

// A chain of folders deeper than any whole path may be long (PATH_MAX). Nothing can name its
// lower levels by a full path, so it is made, filled and removed relative to open folder
// descriptors, one level at a time; a QTemporaryDir could not remove it.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class DeepTree {
public:
    // Makes depth folders named level, each inside the one before, below root.
    DeepTree(const QString& root, int depth, const QByteArray& level)
        : m_root(QFile::encodeName(root)), m_depth(depth), m_level(level) {
        int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int d = 1; d <= depth && fd >= 0; ++d) {
            if (::mkdirat(fd, level.constData(), 0700) != 0) {
                ::close(fd);
                return;
            }
            const int next = ::openat(fd, level.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        m_valid = fd >= 0;
        if (fd >= 0)
            ::close(fd);
    }
    ~DeepTree() {
        const int top = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (top >= 0) {
            removeBelow(top, 0);
            ::close(top);
        }
    }
    DeepTree(const DeepTree&) = delete;
    DeepTree& operator=(const DeepTree&) = delete;

    bool isValid() const { return m_valid; }

    // The full path of the folder at depth (0 is the root), ending with "/".
    QString folderAt(int depth) const {
        QByteArray path = m_root;
        if (!path.endsWith('/'))
            path += '/';
        for (int d = 0; d < depth; ++d)
            path += m_level + '/';
        return QFile::decodeName(path);
    }

    // Makes a folder in the folder at depth; false when that fails.
    bool mkdir(int depth, const QByteArray& name) const {
        const int folder = openLevel(depth);
        if (folder < 0)
            return false;
        const bool ok = ::mkdirat(folder, name.constData(), 0700) == 0;
        ::close(folder);
        return ok;
    }

    // Writes a file into the folder at depth (name may lead through a folder made there);
    // false when that fails.
    bool write(int depth, const QByteArray& name, const QByteArray& bytes) const {
        const int folder = openLevel(depth);
        if (folder < 0)
            return false;
        const int fd = ::openat(folder, name.constData(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
        bool ok = fd >= 0 && ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
        if (fd >= 0)
            ok = ::close(fd) == 0 && ok;
        ::close(folder);
        return ok;
    }

    // Sets the last-write time of a file in the folder at depth.
    bool setModified(int depth, const QByteArray& name, qint64 msSinceEpoch) const {
        const int folder = openLevel(depth);
        if (folder < 0)
            return false;
        timespec times[2];
        times[0].tv_sec = times[1].tv_sec = time_t(msSinceEpoch / 1000);
        times[0].tv_nsec = times[1].tv_nsec = long(msSinceEpoch % 1000) * 1000000;
        const bool ok = ::utimensat(folder, name.constData(), times, 0) == 0;
        ::close(folder);
        return ok;
    }

private:
    int openLevel(int depth) const {
        int fd = ::open(m_root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int d = 1; d <= depth && fd >= 0; ++d) {
            const int next = ::openat(fd, m_level.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        return fd;
    }

    // Removes the files of the folder open as fd and the chain below it, from the bottom up.
    void removeBelow(int fd, int depth) const {
        if (depth < m_depth) {
            const int inner = ::openat(fd, m_level.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (inner >= 0) {
                removeBelow(inner, depth + 1);
                ::close(inner);
                ::unlinkat(fd, m_level.constData(), AT_REMOVEDIR);
            }
        }
        if (depth == 0)
            return; // the root's own files belong to whoever made the root
        const int listFd = ::dup(fd);
        DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != ".." && name != m_level &&
                ::unlinkat(fd, name.constData(), 0) != 0)
                removeSideFolder(fd, name); // one made by mkdir, with files in it
        }
        ::closedir(dir);
    }

    static void removeSideFolder(int fd, const QByteArray& name) {
        const int side = ::openat(fd, name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = side >= 0 ? ::fdopendir(side) : nullptr;
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir))
            ::unlinkat(side, entry->d_name, 0);
        ::closedir(dir);
        ::unlinkat(fd, name.constData(), AT_REMOVEDIR);
    }

    QByteArray m_root;
    int m_depth;
    QByteArray m_level;
    bool m_valid = false;
};
