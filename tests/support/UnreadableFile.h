#pragma once

// A regular file that this process cannot open for reading, root included: without root, a
// file whose permissions were all taken away; as root (who reads whatever the permissions
// say), a file on a FUSE mount of the test's own that refuses every open. Where neither can be
// made, `ready()` is false and `why()` says so.

#include "StuckFileSystem.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <unistd.h>

class UnreadableFile {
public:
    UnreadableFile() {
        if (!m_dir.isValid()) {
            m_why = QStringLiteral("cannot make a temporary folder");
            return;
        }
        if (::geteuid() != 0) {
            m_path = m_dir.path() + QStringLiteral("/locked");
            QFile file(m_path);
            if (file.open(QIODevice::WriteOnly) && file.write("0 HEAD\r\n") > 0) {
                file.close();
                file.setPermissions(QFileDevice::Permissions());
            } else {
                m_why = QStringLiteral("cannot write ") + m_path;
                m_path.clear();
            }
            return;
        }
#ifdef Q_OS_LINUX
        m_fileSystem =
            std::make_unique<StuckFileSystem>(m_dir.path(), QStringList{QStringLiteral("locked")},
                                              StuckFileSystem::Behaviour::OpenRefused);
        if (m_fileSystem->mounted())
            m_path = m_dir.path() + QStringLiteral("/locked");
        else
            m_why = QStringLiteral("as root, no file can be made unreadable without a FUSE "
                                   "mount: ") +
                    m_fileSystem->skipReason();
#else
        m_why = QStringLiteral("as root, no file can be made unreadable here");
#endif
    }

    bool ready() const {
        return !m_path.isEmpty();
    }
    QString why() const {
        return m_why;
    }
    QString path() const {
        return m_path;
    }

private:
    QTemporaryDir m_dir;
#ifdef Q_OS_LINUX
    std::unique_ptr<StuckFileSystem> m_fileSystem;
#endif
    QString m_path;
    QString m_why;
};
