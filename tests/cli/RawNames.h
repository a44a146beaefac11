#pragma once

// Files whose names are given as bytes, for names that are not UTF-8 (QFile would re-encode).

#include <QByteArray>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes the folder (its parent must exist) and returns whether it is there.
inline bool MakeRawFolder(const QByteArray& path) {
    return ::mkdir(path.constData(), 0700) == 0;
}

// Writes bytes to a new file; false when any step failed.
inline bool WriteRawFile(const QByteArray& path, const QByteArray& bytes) {
    const int fd = ::open(path.constData(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    return ::close(fd) == 0 && written;
}
