#include "StuckFileSystem.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#endif

// The fixture that stands for a hung share must itself be trusted: its files list and stat like
// real ones, a read of one blocks until the connection is aborted and no longer, and nothing
// stays mounted.
class TestStuckFileSystem : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsTheFiles();
    void statsAFile();
    void statfsOnTheMount();
    void readBlocksUntilAbort();
    void killedReaderFreedByAbort();
    void signalledReader();
    void openRefused();
    void nothingLeftMounted();
};

#ifdef Q_OS_LINUX

namespace {

const QStringList kNames = {QStringLiteral("smith.ged"), QStringLiteral("jones.ged"),
                            QStringLiteral("notes.txt")};
constexpr int kPatience = 30000; // ms; only reached when something is broken

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

bool listedInMounts(const QString& folder) {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly))
        return false;
    const QByteArray needle = ' ' + QFile::encodeName(folder) + ' ';
    return mounts.readAll().contains(needle);
}

// The one-letter state of a process: 'S' sleeping, 'D' waiting uninterruptibly...
char processState(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

// What a reader thread saw; declared before the thread, so that it outlives it.
struct ReadAttempt {
    std::atomic<bool> done{false};
    std::atomic<int> openError{0};
    std::atomic<long> readResult{0};
    std::atomic<int> readError{0};
};

// Kills and reaps a child left behind by a failed check. Declared before the file system, so
// that the connection is aborted first: a killed child stuck in a read would never be reaped.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

std::atomic<int> caughtSignals{0};

void countSignal(int) {
    ++caughtSignals;
}

// Catches these signals with a handler that only counts them, and puts back what was there.
struct SignalCatcher {
    explicit SignalCatcher(std::initializer_list<int> caught) {
        for (const int signal : caught) {
            struct sigaction counting {};
            counting.sa_handler = &countSignal;
            sigemptyset(&counting.sa_mask); // no SA_RESTART: a blocked call returns
            struct sigaction before {};
            if (::sigaction(signal, &counting, &before) == 0)
                saved.emplace_back(signal, before);
        }
    }
    ~SignalCatcher() {
        for (const auto& [signal, before] : saved)
            ::sigaction(signal, &before, nullptr);
    }
    std::vector<std::pair<int, struct sigaction>> saved;
};

// Opens the file and reads from it once, noting what happened.
void readOnce(const QByteArray& path, ReadAttempt& attempt) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        attempt.openError = errno;
        attempt.done = true;
        return;
    }
    char buffer[512];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    attempt.readError = got < 0 ? errno : 0;
    attempt.readResult = long(got);
    ::close(fd);
    attempt.done = true;
}

} // namespace

void TestStuckFileSystem::listsTheFiles() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    // Enough names that the listing takes several READDIR requests.
    QStringList names = kNames;
    for (int i = 0; i < 200; ++i)
        names << QStringLiteral("family-%1-with-a-longer-name.ged").arg(i, 3, 10, QLatin1Char('0'));
    StuckFileSystem fs(dir.path(), names, StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));

    QStringList expected = names;
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());

    // The raw records: "." and ".." as folders, every file as a regular file.
    DIR* folder = ::opendir(QFile::encodeName(dir.path()).constData());
    QVERIFY2(folder != nullptr, qPrintable(QStringLiteral("opendir: ") + errorText(errno)));
    QStringList raw;
    int notRegular = 0;
    int notFolder = 0;
    while (const dirent* entry = ::readdir(folder)) {
        const QString name = QFile::decodeName(entry->d_name);
        raw << name;
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            notFolder += entry->d_type == DT_DIR ? 0 : 1;
        else
            notRegular += entry->d_type == DT_REG ? 0 : 1;
    }
    ::closedir(folder);
    QCOMPARE(raw.size(), names.size() + 2);
    QVERIFY2(raw.contains(QStringLiteral(".")), "no \".\" in the listing");
    QVERIFY2(raw.contains(QStringLiteral("..")), "no \"..\" in the listing");
    QCOMPARE(notFolder, 0);
    QCOMPARE(notRegular, 0);
    QCOMPARE(fs.readsWaiting(), 0);
}

void TestStuckFileSystem::statsAFile() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer, 12345);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));

    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/smith.ged"));
    struct stat about {};
    QVERIFY2(::stat(path.constData(), &about) == 0,
             qPrintable(QStringLiteral("stat: ") + errorText(errno)));
    QVERIFY2(S_ISREG(about.st_mode), "not a regular file");
    QCOMPARE(about.st_mode & 07777, mode_t(0644));
    QCOMPARE(qint64(about.st_size), qint64(12345));
    QCOMPARE(qint64(about.st_mtime), StuckFileSystem::modifiedSecsSinceEpoch);

    const QFileInfo info(QFile::decodeName(path));
    QVERIFY2(info.isFile(), "QFileInfo does not see a file");
    QCOMPARE(info.size(), qint64(12345));
    QCOMPARE(info.lastModified().toSecsSinceEpoch(), StuckFileSystem::modifiedSecsSinceEpoch);

    const QByteArray missing = QFile::encodeName(dir.path() + QStringLiteral("/missing.ged"));
    QVERIFY2(::stat(missing.constData(), &about) == -1, "a missing name has a status");
    QCOMPARE(errno, ENOENT);

    QVERIFY2(::stat(QFile::encodeName(dir.path()).constData(), &about) == 0,
             qPrintable(QStringLiteral("stat of the root: ") + errorText(errno)));
    QVERIFY2(S_ISDIR(about.st_mode), "the root is not a folder");
}

void TestStuckFileSystem::statfsOnTheMount() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));

    const int folder =
        ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY2(folder >= 0, qPrintable(QStringLiteral("open of the root: ") + errorText(errno)));
    struct statfs about {};
    const int result = ::fstatfs(folder, &about);
    const int error = errno;
    ::close(folder);
    QVERIFY2(result == 0, qPrintable(QStringLiteral("fstatfs: ") + errorText(error)));
    QCOMPARE(long(about.f_type), long(FUSE_SUPER_MAGIC));
    QVERIFY2(about.f_bsize > 0, "no block size");
    QVERIFY2(about.f_blocks > 0, "no blocks");
    QVERIFY2(about.f_namelen > 0, "no name length");
}

void TestStuckFileSystem::readBlocksUntilAbort() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/smith.ged"));
    ReadAttempt attempt;
    std::jthread reader; // joined after the file system is gone, which frees it
    StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));

    reader = std::jthread([&path, &attempt] { readOnce(path, attempt); });

    QTRY_COMPARE_WITH_TIMEOUT(fs.readsWaiting(), 1, kPatience);
    QCOMPARE(attempt.openError.load(), 0);
    QVERIFY2(!attempt.done.load(), "the read returned although it was never answered");

    fs.abort();
    QTRY_VERIFY2_WITH_TIMEOUT(attempt.done.load(), "the read still blocks after the abort",
                              kPatience);
    reader.join();
    QCOMPARE(attempt.readResult.load(), -1L);
    QVERIFY2(attempt.readError.load() != 0, "the failed read set no error");
    qInfo("the freed read failed with: %s", qPrintable(errorText(attempt.readError.load())));

    // Aborted for good: nothing on the mount works any more.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(fd, -1);
    QVERIFY2(error == ENOTCONN,
             qPrintable(QStringLiteral("open after the abort: ") + errorText(error)));
    fs.abort(); // again: nothing happens
}

// A reader killed once the file system has taken its read waits for the answer uninterruptibly;
// the abort must free it all the same.
void TestStuckFileSystem::killedReaderFreedByAbort() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/jones.ged"));
    ChildGuard child;
    StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));

    const pid_t pid = ::fork();
    QVERIFY2(pid >= 0, qPrintable(QStringLiteral("fork: ") + errorText(errno)));
    if (pid == 0) {
        // Only async-signal-safe calls: the parent has other threads. The child's copy of the
        // /dev/fuse descriptor would keep the connection alive, so it goes first.
        ::close_range(3, ~0U, 0);
        const int fd = ::open(path.constData(), O_RDONLY);
        if (fd < 0)
            ::_exit(2);
        char buffer[512];
        [[maybe_unused]] const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::_exit(3);
    }
    child.pid = pid;

    QTRY_COMPARE_WITH_TIMEOUT(fs.readsWaiting(), 1, kPatience);
    QVERIFY2(::kill(pid, SIGKILL) == 0, qPrintable(QStringLiteral("kill: ") + errorText(errno)));
    // The kernel asks for the read to be interrupted, is ignored, and waits on.
    QTRY_VERIFY_WITH_TIMEOUT(fs.interruptsIgnored() >= 1, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(processState(pid), 'D', kPatience);
    int status = 0;
    QCOMPARE(::waitpid(pid, &status, WNOHANG), 0); // killed, yet not gone

    fs.abort();
    bool reaped = false;
    const auto reap = [&] {
        if (!reaped)
            reaped = ::waitpid(pid, &status, WNOHANG) == pid;
        return reaped;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(reap(), "the killed reader is still there after the abort",
                              kPatience);
    child.pid = -1;
    QVERIFY2(WIFSIGNALED(status), "the reader ended otherwise than by the kill");
    QCOMPARE(WTERMSIG(status), SIGKILL);
}

// A signal that a handler takes leaves the read stuck. One that is to end or stop the process,
// pending for a thread of this process, makes the fixture let go: the process could never end
// or stop otherwise.
void TestStuckFileSystem::signalledReader() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    const QByteArray path = QFile::encodeName(dir.path() + QStringLiteral("/notes.txt"));
    ReadAttempt attempt;
    std::jthread reader; // joined after the file system is gone, which frees it
    StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));
    const SignalCatcher catcher({SIGUSR1, SIGTERM}); // over the fixture's handler, put back
    caughtSignals = 0;

    reader = std::jthread([&path, &attempt] { readOnce(path, attempt); });
    QTRY_COMPARE_WITH_TIMEOUT(fs.readsWaiting(), 1, kPatience);
    QCOMPARE(attempt.openError.load(), 0);

    QCOMPARE(::pthread_kill(reader.native_handle(), SIGUSR1), 0);
    QTRY_VERIFY_WITH_TIMEOUT(fs.interruptsIgnored() >= 1, kPatience);
    QVERIFY2(!attempt.done.load(), "a caught SIGUSR1 freed the read");
    QCOMPARE(caughtSignals.load(), 0); // still pending behind the read

    QCOMPARE(::pthread_kill(reader.native_handle(), SIGTERM), 0);
    QTRY_VERIFY2_WITH_TIMEOUT(attempt.done.load(), "a pending SIGTERM did not free the read",
                              kPatience);
    reader.join();
    QCOMPARE(attempt.readResult.load(), -1L);
    qInfo("the read let go failed with: %s", qPrintable(errorText(attempt.readError.load())));
    QCOMPARE(caughtSignals.load(), 2);

    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(fd, -1);
    QVERIFY2(error == ENOTCONN,
             qPrintable(QStringLiteral("open after letting go: ") + errorText(error)));
}

void TestStuckFileSystem::openRefused() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::OpenRefused);
    if (!fs.mounted())
        QSKIP(qPrintable(fs.skipReason()));

    QStringList expected = kNames;
    expected.sort();
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name), expected);

    const QString path = dir.path() + QStringLiteral("/notes.txt");
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    QCOMPARE(fd, -1);
    QVERIFY2(error == EACCES, qPrintable(QStringLiteral("open: ") + errorText(error)));

    QFile file(path);
    QVERIFY2(!file.open(QIODevice::ReadOnly), "QFile opened a refused file");
    QCOMPARE(fs.readsWaiting(), 0);
}

void TestStuckFileSystem::nothingLeftMounted() {
    QTemporaryDir dir;
    QVERIFY2(dir.isValid(), "no temporary folder");
    const QString mountPoint = QFileInfo(dir.path()).absoluteFilePath();
    {
        StuckFileSystem fs(dir.path(), kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer);
        if (!fs.mounted())
            QSKIP(qPrintable(fs.skipReason()));
        QVERIFY2(listedInMounts(mountPoint), "the mount is not in /proc/self/mounts");
    }
    QVERIFY2(!listedInMounts(mountPoint), "still mounted after the fixture is gone");
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

    // A failed mount leaves nothing either, and says why.
    const QString nowhere = dir.path() + QStringLiteral("/no-such-folder");
    StuckFileSystem failed(nowhere, kNames, StuckFileSystem::Behaviour::ReadsNeverAnswer);
    QVERIFY2(!failed.mounted(), "mounted on a folder that does not exist");
    QVERIFY2(failed.skipReason().startsWith(QStringLiteral("mount: ")),
             qPrintable(failed.skipReason()));
}

#else

void TestStuckFileSystem::listsTheFiles() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::statsAFile() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::statfsOnTheMount() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::readBlocksUntilAbort() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::killedReaderFreedByAbort() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::signalledReader() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::openRefused() {
    QSKIP("FUSE mounts are a Linux feature");
}
void TestStuckFileSystem::nothingLeftMounted() {
    QSKIP("FUSE mounts are a Linux feature");
}

#endif

QTEST_GUILESS_MAIN(TestStuckFileSystem)
#include "tst_stuckfilesystem.moc"
