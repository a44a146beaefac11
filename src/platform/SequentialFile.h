#pragma once

#include "ByteSource.h"

#include <QString>

// A file opened for reading front to back, at most limit bytes and never beyond the size it had
// when opened. Raises FileAccessError, naming displayPath, when it cannot be opened or read.
class SequentialFile : public ByteSource {
public:
#ifndef Q_OS_WIN
    // name relative to the open folder folderFd (AT_FDCWD for the working folder).
    SequentialFile(int folderFd, const QString& name, const QString& displayPath, qint64 limit);
#endif
    SequentialFile(const QString& path, qint64 limit);
    ~SequentialFile() override;
    SequentialFile(const SequentialFile&) = delete;
    SequentialFile& operator=(const SequentialFile&) = delete;

    qint64 read(char* buffer, qint64 capacity) override;
    qint64 expectedSize() const override {
        return m_remaining;
    }

private:
    QString m_displayPath;
    qint64 m_remaining = 0;
#ifdef Q_OS_WIN
    struct Impl;
    Impl* m_impl = nullptr;
#else
    int m_fd = -1;
#endif
};
