#include "SettingsFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <cstring>

namespace {
QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Problem(const char* verb, const QString& path, const QString& reason) {
    return QStringLiteral("cannot %1 \"%2\": %3")
        .arg(QLatin1String(verb), QDir::toNativeSeparators(path), reason);
}

QString NotRegularProblem(const QString& path) {
    return QStringLiteral("\"%1\" is not a regular file").arg(QDir::toNativeSeparators(path));
}

// The file a path leads to through symbolic links (the path itself when it is none); a link
// that leads on too often is left as it is, and the write then fails on it.
QString FileBehindLinks(const QString& path) {
    QString file = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(file);
        if (!info.isSymbolicLink())
            break;
        file = info.symLinkTarget(); // absolute, whether the target exists or not
    }
    return file;
}

QString TempNameFor(const QString& fileName) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(62)]);
    return QLatin1Char('.') + fileName + QLatin1Char('.') + suffix + QLatin1String(".tmp");
}

// Writes everything or fails: a short write is continued, an interrupted one repeated.
bool WriteAll(FileCalls& calls, int fd, const QByteArray& bytes, int& error) {
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = calls.write(fd, bytes.constData() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            return false;
        }
        if (n == 0) { // no progress and no error: the disk takes nothing more
            error = ENOSPC;
            return false;
        }
        done += n;
    }
    return true;
}
} // namespace

SettingsFileRead ReadSettingsFile(FileCalls& calls, const QString& path) {
    SettingsFileRead result;
    const int fd = calls.openForReading(path);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return result; // Missing
        result.outcome = SettingsFileRead::Outcome::Unreadable;
        result.problem = Problem("read", path, Reason(error));
        return result;
    }
    // Checked on the open file: a FIFO or a device is never read, a folder not taken for one.
    FileStatus status;
    const bool statusKnown = calls.status(fd, status) == 0;
    if (!statusKnown || !status.regular) {
        const int error = errno;
        calls.close(fd);
        result.outcome = SettingsFileRead::Outcome::Unreadable;
        result.problem =
            statusKnown ? NotRegularProblem(path) : Problem("read", path, Reason(error));
        return result;
    }
    QByteArray bytes;
    char buffer[65536];
    int error = 0;
    bool tooLarge = false;
    for (;;) {
        const qint64 n = calls.read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = errno;
            break;
        }
        if (n == 0)
            break;
        if (bytes.size() + n > kSettingsFileLimit) {
            tooLarge = true;
            break;
        }
        bytes.append(buffer, n);
    }
    calls.close(fd); // read-only: closing cannot lose anything
    result.outcome = SettingsFileRead::Outcome::Unreadable;
    if (tooLarge) {
        result.problem = Problem("read", path, QStringLiteral("larger than 16 MiB"));
    } else if (error != 0) {
        result.problem = Problem("read", path, Reason(error));
    } else {
        result.outcome = SettingsFileRead::Outcome::Read;
        result.bytes = std::move(bytes);
    }
    return result;
}

bool ReplaceSettingsFile(FileCalls& calls, const QString& path, const QByteArray& bytes,
                         QString& problem, unsigned newFilePermissions) {
    const QString target = FileBehindLinks(path);
    FileStatus old;
    const bool existed = calls.status(target, old) == 0;
    if (existed && !old.regular) {
        problem = NotRegularProblem(path);
        return false;
    }
    const QFileInfo info(target);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        problem = Problem("write", path, QStringLiteral("cannot create the folder"));
        return false;
    }
    QString temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + QLatin1Char('/') + TempNameFor(info.fileName());
        fd = calls.createExclusive(temp, existed ? old.permissions & 0700u : newFilePermissions);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        problem = Problem("write", path, Reason(errno));
        return false;
    }
    int error = 0;
    // The old file's permissions exactly, whatever the umask took from the new one's.
    bool written = !existed || calls.setPermissions(fd, old.permissions) == 0;
    if (!written)
        error = errno;
    written = written && WriteAll(calls, fd, bytes, error);
    if (written && calls.sync(fd) != 0) {
        error = errno;
        written = false;
    }
    // A failed close can be the first report of a failed write (network file systems).
    if (calls.close(fd) != 0 && written) {
        error = errno;
        written = false;
    }
    if (written && calls.rename(temp, target) != 0) {
        error = errno;
        written = false;
    }
    if (!written) {
        calls.remove(temp); // the old file is untouched; only our own new file goes
        problem = Problem("write", path, Reason(error));
        return false;
    }
    // The new file is in place; this only makes the rename itself survive a power cut.
    if (calls.syncFolder(folder) != 0) {
        problem = Problem("write", path, Reason(errno));
        return false;
    }
    return true;
}

bool IsSettingsTempName(const QString& fileName, const QString& settingsFileName) {
    const QString head = QLatin1Char('.') + settingsFileName + QLatin1Char('.');
    const QString tail = QStringLiteral(".tmp");
    if (fileName.size() != head.size() + 6 + tail.size() || !fileName.startsWith(head) ||
        !fileName.endsWith(tail))
        return false;
    for (QChar c : QStringView(fileName).mid(head.size(), 6)) {
        const char16_t u = c.unicode();
        const bool alnum =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

int RemoveLeftoverTempFiles(FileCalls& calls, const QString& path, QStringList& problems) {
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    int failed = 0;
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!IsSettingsTempName(name, info.fileName()))
            continue;
        const QString leftover = folder.filePath(name);
        if (calls.remove(leftover) != 0) {
            ++failed;
            problems << Problem("remove", leftover, Reason(errno));
        }
    }
    return failed;
}
