#include "WindowsFile.h"

#ifdef Q_OS_WIN
#include "common/FileErrors.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <windows.h>

namespace {
// FormatMessageW allocates the text itself; when it gives none, the message falls back to "error
// N" with the code, and LocalFree releases whatever was allocated.
QString MessageOf(DWORD error) {
    wchar_t* text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message =
        text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("error %1").arg(error);
    ::LocalFree(text);
    return message;
}

// The errno value the walk knows the failure by.
int ErrnoOf(DWORD error) {
    // Any code not listed becomes EIO; a sharing violation is reported as denied access, like
    // ERROR_ACCESS_DENIED.
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return EACCES;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    default:
        return EIO;
    }
}

[[noreturn]] void Raise(const QString& path, DWORD error) {
    throw FileAccessError(path, MessageOf(error), ErrnoOf(error));
}

qint64 MsSinceEpoch(const FILETIME& time) {
    // Example: a FILETIME one second past 1970 holds kEpochTicks + 10,000,000 ticks, which gives
    // 10,000,000 / 10,000 = 1000 ms.
    const qint64 ticks = (qint64(time.dwHighDateTime) << 32) | time.dwLowDateTime; // 100 ns
    constexpr qint64 kEpochTicks = 116444736000000000LL;                           // 1601 to 1970
    return (ticks - kEpochTicks) / 10000;
}
} // namespace

std::wstring ExtendedPath(const QString& path) {
    QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (native.startsWith(QLatin1String("\\\\?\\")))
        return native.toStdWString();
    if (native.startsWith(QLatin1String("\\\\")))
        return (QStringLiteral("\\\\?\\UNC\\") + native.mid(2)).toStdWString();
    return (QStringLiteral("\\\\?\\") + native).toStdWString();
}

WindowsFileFacts WindowsFileFactsOf(const QString& path) {
    WindowsFileFacts facts;
    WIN32_FILE_ATTRIBUTE_DATA data{};
    // A path whose attributes cannot be read is reported as not existing, with every other field
    // left at its default.
    if (!::GetFileAttributesExW(ExtendedPath(path).c_str(), GetFileExInfoStandard, &data))
        return facts;
    facts.exists = true;
    facts.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    facts.isFile = !facts.isFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) == 0;
    facts.isLink = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    facts.size = (qint64(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    facts.lastWriteMs = MsSinceEpoch(data.ftLastWriteTime);
    return facts;
}

WindowsReadFile::WindowsReadFile(const QString& path) : m_path(path) {
    // Sharing read, write and delete lets other programs keep using the file while it is being
    // read.
    HANDLE handle = ::CreateFileW(ExtendedPath(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        Raise(path, ::GetLastError());
    m_handle = handle;
    BY_HANDLE_FILE_INFORMATION info{};
    // A throwing constructor never reaches the destructor, so the handle has to be closed here by
    // hand before raising; the folder case below does the same.
    if (!::GetFileInformationByHandle(handle, &info)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        Raise(path, error);
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        ::CloseHandle(handle);
        throw FileAccessError(path, MessageOf(ERROR_DIRECTORY), EISDIR);
    }
    m_lastWriteMs = MsSinceEpoch(info.ftLastWriteTime);
    // A device or a pipe may never end: only a disk file has bytes to read.
    if (::GetFileType(handle) == FILE_TYPE_DISK)
        m_size = (qint64(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
}

WindowsReadFile::~WindowsReadFile() {
    ::CloseHandle(static_cast<HANDLE>(m_handle));
}

qint64 WindowsReadFile::read(char* buffer, qint64 capacity) {
    // Capped at 2^30 bytes so that the count fits the DWORD that ReadFile takes.
    const qint64 wanted = qMin(capacity, qint64(1) << 30);
    // A size of 0, recorded for an empty disk file and for every device or pipe, makes each read
    // return 0 without touching the handle.
    if (wanted <= 0 || m_size == 0)
        return 0;
    DWORD got = 0;
    if (!::ReadFile(static_cast<HANDLE>(m_handle), buffer, DWORD(wanted), &got, nullptr))
        Raise(m_path, ::GetLastError());
    return qint64(got);
}
qint64 WindowsReadFile::readUpTo(char* buffer, qint64 capacity) {
    qint64 total = 0;
    while (total < capacity) {
        const qint64 got = read(buffer + total, capacity - total);
        if (got <= 0)
            break;
        total += got;
    }
    return total;
}
#endif
