#pragma once

#include <QString>
#include <QtGlobal>

#ifdef Q_OS_WIN
#include <string>

// Files on Windows, reached through their \\?\ form: no 260-character limit, and a name that
// Windows keeps for a device (nul.ged, con.ged, aux.ged) names the file on disk, never the
// device. Only a file whose type is FILE_TYPE_DISK is read.

// The \\?\ (or \\?\UNC\) form of path, made absolute with backslashes.
std::wstring ExtendedPath(const QString& path);

struct WindowsFileFacts {
    bool exists = false;
    bool isFile = false;
    bool isFolder = false;
    bool isLink = false; // a reparse point: a link or a junction
    qint64 size = 0;
    qint64 lastWriteMs = 0; // milliseconds since 1970-01-01 UTC
};
WindowsFileFacts WindowsFileFactsOf(const QString& path);

// A file opened for reading front to back. Raises FileAccessError, naming path, when it cannot
// be opened (a folder counts as one that cannot); a file that is not on a disk (a device, a
// pipe) opens but has nothing to read.
class WindowsReadFile {
public:
    explicit WindowsReadFile(const QString& path);
    ~WindowsReadFile();
    WindowsReadFile(const WindowsReadFile&) = delete;
    WindowsReadFile& operator=(const WindowsReadFile&) = delete;

    // The bytes it has to read: its size for a disk file, else none.
    qint64 size() const { return m_size; }
    qint64 lastWriteMs() const { return m_lastWriteMs; }
    // Up to capacity bytes; 0 at the end. Raises FileAccessError when reading fails.
    qint64 read(char* buffer, qint64 capacity);
    // As read, until capacity bytes are there or the file ends (it may have shrunk meanwhile).
    qint64 readUpTo(char* buffer, qint64 capacity);

private:
    QString m_path;
    void* m_handle;
    qint64 m_size = 0;
    qint64 m_lastWriteMs = 0;
};
#endif
