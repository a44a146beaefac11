#pragma once

// A tiny memory file system mounted on a folder, to see what happens when a disk is full.
// Mounting needs root (or CAP_SYS_ADMIN); without it `ready()` is false and `why()` says so.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cerrno>
#include <cstring>

#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif

class SmallTmpfs {
public:
    SmallTmpfs(const QString& folder, int kibibytes) : m_folder(folder) {
#ifdef Q_OS_LINUX
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0700";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("cannot mount a tmpfs: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
#else
        Q_UNUSED(kibibytes);
        m_why = QStringLiteral("tmpfs mounts are a Linux feature");
#endif
    }
    ~SmallTmpfs() {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
#endif
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool ready() const {
        return m_mounted;
    }
    QString why() const {
        return m_why;
    }

    // Fills what is left with one file; true when the disk then reports itself full.
    bool fill() {
        QFile filler(fillerPath());
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        for (int i = 0; i < 1 << 16; ++i) {
            if (filler.write(block) < 0) // a short write is followed by a failing one
                return true;
        }
        return false; // never full: this is not the small file system
    }
    // Makes room again.
    bool free() {
        return QFile::remove(fillerPath());
    }

private:
    QString fillerPath() const {
        return m_folder + QStringLiteral("/filler");
    }

    QString m_folder;
    bool m_mounted = false;
    QString m_why;
};
