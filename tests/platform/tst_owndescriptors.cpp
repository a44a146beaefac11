// A reader thread's descriptor table of its own: it holds only what the thread keeps, the
// process's table is untouched, and a descriptor of the process's table is fetched as the same
// open file.

#include "platform/OwnDescriptors.h"

#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
bool IsOpen(int fd) {
    return ::fcntl(fd, F_GETFD) >= 0;
}

bool IsFile(int fd, const struct stat& file) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino;
}
} // namespace

class TestOwnDescriptors : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threadHoldsOnlyWhatItKeeps();
};

void TestOwnDescriptors::threadHoldsOnlyWhatItKeeps() {
    const ProcessDescriptors process;
    if (!process.usable())
        QSKIP("this system gives threads no descriptor tables of their own");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const int kept = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int other = ::open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(kept >= 0);
    QVERIFY(other >= 0);

    bool took = false, keptOpen = false, otherOpen = true, laterOpen = true, fetchedSame = false,
         standardOpen = false;
    int later = -1;
    std::thread reader([&] {
        took = process.takeOwnTable({kept});
        keptOpen = IsOpen(kept);
        otherOpen = IsOpen(other);
        standardOpen = IsOpen(STDERR_FILENO);
        // Opened by the process after the thread took its table: not in it, but fetched.
        later = ::openat(kept, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(later); // in the thread's own table only
    });
    reader.join();
    QVERIFY(took);
    QVERIFY2(keptOpen, "the kept descriptor was closed in the thread's table");
    QVERIFY2(!otherOpen, "the thread still holds a copy of a descriptor it did not keep");
    QVERIFY2(standardOpen, "standard error was closed in the thread's table");
    QVERIFY2(IsOpen(kept), "the process lost the kept descriptor");
    QVERIFY2(IsOpen(other), "closing the thread's copies closed the process's descriptor");

    const int processLater = ::openat(other, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QVERIFY(processLater >= 0);
    struct stat folder {};
    QCOMPARE(::fstat(processLater, &folder), 0);
    std::thread fetcher([&] {
        process.takeOwnTable({});
        laterOpen = IsOpen(processLater);
        const int fetched = process.fetch(processLater);
        fetchedSame = fetched >= 0 && IsFile(fetched, folder);
        ::close(fetched);
    });
    fetcher.join();
    QVERIFY2(!laterOpen, "a descriptor the process opened later is in the thread's table");
    QVERIFY2(fetchedSame, "the fetched descriptor is not the process's folder");
    QVERIFY2(IsOpen(processLater), "closing the fetched descriptor closed the process's");
    ::close(processLater);
    ::close(kept);
    ::close(other);
}

QTEST_GUILESS_MAIN(TestOwnDescriptors)
#include "tst_owndescriptors.moc"
