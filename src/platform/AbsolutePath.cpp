#include "AbsolutePath.h"

#include "NativePath.h"

#include <QDir>

#ifndef Q_OS_WIN
#include <cerrno>
#include <unistd.h>
#include <vector>
#endif

namespace {
#ifndef Q_OS_WIN
// The current folder as the bytes the system gives, decoded losslessly; empty when it cannot be
// read (then the path stays as it is, and the program receiving it reports it missing).
QString CurrentFolder() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return DecodeNativePath(QByteArrayView(buffer.data()));
}
#endif
} // namespace

QString AbsolutePath(const QString& path) {
#ifdef Q_OS_WIN
    return QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
#else
    if (path.startsWith(QLatin1Char('/')))
        return path;
    const QString folder = CurrentFolder();
    if (folder.isEmpty())
        return path;
    return folder.endsWith(QLatin1Char('/')) ? folder + path : folder + QLatin1Char('/') + path;
#endif
}
