#include "DeepTree.h"
#include "DescriptorLimit.h"
#include "FixtureTree.h"
#include "RecordingSink.h"
#include "StuckFileSystem.h"
#include "gedcom/HeaderAnalyzer.h"
#include "platform/NativeFile.h"
#include "platform/NativePath.h"
#include "platform/ProcessSpawn.h"
#include "search/CompanionLog.h"
#include "search/ContentMatch.h"
#include "search/SearchRun.h"
#include "search/TextMatch.h"
#include "search/WholeText.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#ifdef Q_OS_LINUX
#include <sys/mount.h>
#endif
#include <thread>
#include <unistd.h>

namespace {
// Counts what a run hands over without keeping the rows, so memory shows the walk alone.
class CountingSink : public SearchSink {
public:
    int rows = 0;
    QString finalLine;
    QStringList skippedPaths;
    void begin() override {}
    void found(std::vector<FoundFile>&& batch) override { rows += int(batch.size()); }
    void progress(const QString&) override {}
    void skipped(const QString& path, const QString& reason) override {
        skippedPaths << path + QStringLiteral(": ") + reason;
    }
    void finished(const QString& line, const SearchCounts&) override { finalLine = line; }
};

long PeakRssKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

bool RunningAsRoot() {
    return ::geteuid() == 0;
}

// A proc file system of its own mounted on a folder; mounting needs root (or CAP_SYS_ADMIN):
// without it `ready()` is false and `why()` says so.
class ProcMount {
public:
    explicit ProcMount(const QString& folder) : m_folder(QFile::encodeName(folder)) {
#ifdef Q_OS_LINUX
        if (::mount("proc", m_folder.constData(), "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                    nullptr) == 0)
            m_mounted = true;
        else
            m_why = QStringLiteral("cannot mount proc: ") +
                    QString::fromLocal8Bit(std::strerror(errno));
#else
        m_why = QStringLiteral("proc is a Linux file system");
#endif
    }
    ~ProcMount() {
#ifdef Q_OS_LINUX
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
#endif
    }
    ProcMount(const ProcMount&) = delete;
    ProcMount& operator=(const ProcMount&) = delete;
    bool ready() const {
        return m_mounted;
    }
    QString why() const {
        return m_why;
    }

private:
    QByteArray m_folder;
    bool m_mounted = false;
    QString m_why;
};

SearchCriteria AllFilesContaining(const QString& root, const QString& text) {
    SearchCriteria criteria = CriteriaFor(root, QStringLiteral("All Files (*.*)"));
    criteria.ContainingText = text;
    return criteria;
}
} // namespace

class TestFsFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { RaiseOpenFileLimit(); }
    void fileVanishesBetweenListingAndOpening();
    void folderRemovedWhileInside();
    void unreadableFileAndFolder();
    void namesThatAreNotUtf8();
    void deepTreeAndLongPaths();
    void deepTreeContentSearch_data();
    void deepTreeContentSearch();
    void manyFilesInOneFolder();
    void sparseFileOfFourGiB();
    void fileChangingSizeWhileRead();
    void linkIntoProcIsNotRead();
    void procBelowTheLookInIsNotEntered();
    void lookInOnProcIsWalkedUnopened();
    void depthNotBoundedByOpenFiles_data();
    void depthNotBoundedByOpenFiles();
    void fifoThroughALinkIsPassedOver();
    void stopEndsASearchStuckOnAHungMount_data();
    void stopEndsASearchStuckOnAHungMount();
};

void TestFsFaults::fileVanishesBetweenListingAndOpening() {
    FixtureTree tree;
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Ged55());
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.setBatchLimits({.maxRows = 1}); // each row reaches the sink when it is found
    // Files read ahead would be seen before they go; every back end is compared on files
    // vanishing after the listing in tst_iobackends.
    run.setIoBackEnd(IoBackEnd::Sequential);
    // At the first row, every other file goes: the listing has already read their names.
    sink.onRow = [&](const FoundFile& row) {
        for (int i = 0; i < 20; ++i)
            if (QStringLiteral("f%1.ged").arg(i) != row.Name)
                QFile::remove(tree.path(QStringLiteral("f%1.ged").arg(i)));
    };
    run.execute();
    QCOMPARE(sink.rows.size(), 1);
    // Files gone since the listing are no failures to read: nothing is counted or reported.
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (1 file found in 1 folder)"));
    QCOMPARE(sink.skippedPaths, QStringList());
}

void TestFsFaults::folderRemovedWhileInside() {
    FixtureTree tree;
    for (int i = 0; i < 10; ++i)
        tree.write(QStringLiteral("sub/f%1.ged").arg(i), Ged55());
    tree.write("sub/deeper/x.ged", Ged55());
    tree.write("zlast/y.ged", Ged55());
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.setBatchLimits({.maxRows = 1});
    bool removed = false;
    sink.onRow = [&](const FoundFile& row) {
        if (!removed && row.Path.endsWith(QLatin1String("/sub/"))) {
            removed = true;
            QDir(tree.path("sub")).removeRecursively();
        }
    };
    run.execute();
    QVERIFY(removed);
    QVERIFY(sink.finalLine.startsWith(QLatin1String("Search ended (")));
    QVERIFY(sink.names().contains(QStringLiteral("y.ged"))); // the walk went on after the loss
}

void TestFsFaults::unreadableFileAndFolder() {
    if (RunningAsRoot())
        QSKIP("running as root, who reads every file and folder: permissions cannot be taken away");
    FixtureTree tree;
    tree.write("open.ged", Ged55());
    tree.write("locked.ged", Ged55());
    tree.write("closed/inner.ged", Ged55());
    QFile::setPermissions(tree.path("locked.ged"), QFileDevice::Permissions());
    QFile::setPermissions(tree.path("closed"), QFileDevice::Permissions());
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.execute();
    QFile::setPermissions(tree.path("closed"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(sink.names(), QStringList{"open.ged"});
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (1 file found in 2 folders) \u2014 2 "
                                            "folders or files could not be read"));
    QCOMPARE(sink.skippedPaths, (QStringList{tree.path("locked.ged: Permission denied"),
                                             tree.path("closed/: Permission denied")}));
}

void TestFsFaults::namesThatAreNotUtf8() {
    FixtureTree tree;
    const QByteArray folder = QFile::encodeName(tree.root());
    const QByteArray name = "M\xfcller.ged"; // Latin-1, as an old program wrote it
    for (const QByteArray& file : {name, name + ".log"}) {
        const int fd = ::open((folder + file).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        const QByteArray bytes =
            file.endsWith(".log") ? QByteArray("Torvex version 1\r\n") : Ged55();
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.execute();
    QCOMPARE(sink.rows.size(), 1);
    const FoundFile& row = sink.rows.first();
    QCOMPARE(row.Type, QStringLiteral("GEDCOM 5.5"));
    QVERIFY(row.LogFileDateRaw > 0); // its log was found through the same bytes
    // The row's texts lead back to the very same file.
    QCOMPARE(EncodeNativePath(row.Path + row.Name), folder + name);
    QVERIFY(StatPath(row.Path + row.Name).isFile);
    QCOMPARE(ReadWholeText(row.Path + row.Name), QString::fromLatin1(Ged55()));
    QCOMPARE(AnalyzeGedcomHeader(row.Path + row.Name).Type, QStringLiteral("GEDCOM 5.5"));
}

void TestFsFaults::deepTreeAndLongPaths() {
    // 2,000 folders deep, each name 20 characters: the full path is far beyond PATH_MAX.
    FixtureTree tree;
    DeepTree deep(tree.root(), 2000, QByteArray(20, 'd'));
    QVERIFY2(deep.isValid(), "could not build the deep tree");
    QVERIFY(deep.write(100, "middle.ged", Ged55()));
    QVERIFY(deep.write(2000, "bottom.ged", Ged55()));
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.execute();
    QCOMPARE(run.counts().folders, 2001);
    QCOMPARE(sink.names(), (QStringList{"middle.ged", "bottom.ged"}));
    QVERIFY(sink.rows.last().Path.size() > 4096 * 10);
    QCOMPARE(sink.rows.last().Type, QStringLiteral("GEDCOM 5.5"));
    QCOMPARE(sink.skippedPaths, QStringList());
}

// Every read of a file in a folder whose full path is longer than PATH_MAX goes relative to the
// open folder: the content test of the file and of its companion log, the log's date, the
// Organize-file test.
void TestFsFaults::deepTreeContentSearch_data() {
    QTest::addColumn<int>("inWhat");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("finalLine");
    QTest::newRow("data files") << int(InWhatChoice::DataFiles)
                                << QStringList{"family.tvx", "smith.ged"}
                                << "Search ended (2 out of 3 files found in 301 folders)";
    QTest::newRow("log files") << int(InWhatChoice::LogFiles) << QStringList{"jones.ged"}
                               << "Search ended (1 out of 3 files found in 301 folders)";
    QTest::newRow("all files") << int(InWhatChoice::AllFiles)
                               << QStringList{"family.tvx", "jones.ged", "smith.ged"}
                               << "Search ended (3 out of 3 files found in 301 folders)";
}

void TestFsFaults::deepTreeContentSearch() {
    QFETCH(int, inWhat);
    QFETCH(QStringList, names);
    FixtureTree tree;
    constexpr int kDepth = 300; // 300 levels of 20 characters and a slash: 6,300 characters
    DeepTree deep(tree.root(), kDepth, QByteArray(20, 'e'));
    QVERIFY2(deep.isValid(), "could not build the deep tree");
    QVERIFY(deep.folderAt(kDepth).size() > 4096);
    QVERIFY(deep.write(kDepth, "smith.ged", Ged55() + "smith\r\n"));
    QVERIFY(deep.write(kDepth, "jones.ged", Ged55()));
    QVERIFY(deep.write(kDepth, "jones.ged.log", "Torvex version 3\r\nsmith\r\n"));
    const qint64 logTime = QDateTime(QDate(2021, 3, 4), QTime(5, 6, 7, 890)).toMSecsSinceEpoch();
    QVERIFY(deep.setModified(kDepth, "jones.ged.log", logTime));
    QVERIFY(deep.write(kDepth, "family.tvx", "; This is a Torvex organize file of smith\r\n"));
    SearchCriteria c =
        CriteriaFor(tree.root(), QStringLiteral("Torvex & GEDCOM Files (*.tvx,*.ged)"));
    c.ContainingText = QStringLiteral("smith");
    c.InWhat = InWhatChoice(inWhat);
    RecordingSink sink;
    SearchRun run(c, sink);
    run.execute();
    QStringList found = sink.names();
    found.sort();
    QCOMPARE(found, names);
    QTEST(sink.finalLine, "finalLine");
    QCOMPARE(sink.skippedPaths, QStringList());
    for (const FoundFile& row : sink.rows) {
        QVERIFY2(row.Path == deep.folderAt(kDepth), qPrintable(row.Name + " has another folder"));
        if (row.Name == QLatin1String("family.tvx"))
            QCOMPARE(row.Type, QStringLiteral("Torvex Organize file"));
        if (row.Name == QLatin1String("jones.ged")) {
            QVERIFY2(row.LogFileDateRaw > 0, "the companion log date is missing");
            QCOMPARE(row.LogFileDateRaw, ToDateTimeValue(QDateTime::fromMSecsSinceEpoch(logTime)));
        }
    }
}

void TestFsFaults::manyFilesInOneFolder() {
    // 200,000 files: the walk streams the listing, so its memory does not grow with the folder.
    FixtureTree tree;
    const QByteArray folder = QFile::encodeName(tree.root());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    for (int i = 0; i < 200000; ++i) {
        const QByteArray name = "person" + QByteArray::number(i) + ".txt";
        const int fd = ::openat(dirFd, name.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
    ::close(dirFd);
    const long before = PeakRssKb();
    CountingSink sink;
    SearchRun run(CriteriaFor(tree.root(), QStringLiteral("All Files (*.*)")), sink);
    run.execute();
    const long growth = PeakRssKb() - before;
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (0 files found in 1 folder)"));
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer keeps freed memory in quarantine: the peak says nothing about the walk "
          "here");
#endif
    QVERIFY2(growth < 16 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 KB").arg(growth)));
}

void TestFsFaults::sparseFileOfFourGiB() {
    FixtureTree tree;
    const QString path = tree.write("huge.ged", Ged55());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(qint64(4) << 30)); // sparse: takes no disk space
    QVERIFY(file.seek((qint64(4) << 30) - 6));
    file.write("smith");
    file.close();
    QCOMPARE(ReadWholeText(path).size(), kWholeTextReadLimit);
    SearchCriteria c = CriteriaFor(tree.root());
    c.ContainingText = QStringLiteral("smith");
    RecordingSink sink;
    SearchRun run(c, sink);
    run.execute();
    QCOMPARE(sink.finalLine, QStringLiteral("Search ended (0 out of 1 file found in 1 folder)"));
}

void TestFsFaults::fileChangingSizeWhileRead() {
    // Another program keeps cutting the file short and writing it out again while it is read:
    // every read gives at most what the file held and never fails for it.
    FixtureTree tree;
    const QByteArray full = Ged55() + QByteArray(1 << 20, 'x');
    const QString path = tree.write("busy.ged", full);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        while (!done.load()) {
            file.resize(0);
            file.seek(0);
            file.write(full);
            file.flush();
        }
    });
    for (int i = 0; i < 300; ++i) {
        QVERIFY(ReadWholeText(path).size() <= full.size());
        const QString type = AnalyzeGedcomHeader(path).Type;
        QVERIFY2(type == QLatin1String("Nothing found") || type.startsWith(QLatin1String("GEDCOM")),
                 qPrintable(QStringLiteral("read %1: type \"%2\"").arg(i).arg(type)));
    }
    done.store(true);
    writer.join();
}

QTEST_GUILESS_MAIN(TestFsFaults)
#include "tst_fsfaults.moc"

// A .ged that is a link to a file of /proc: examined with an empty start, never read, so the
// text the kernel's file holds is not found in it.
void TestFsFaults::linkIntoProcIsNotRead() {
#ifndef Q_OS_LINUX
    QSKIP("/proc is a Linux file system");
#else
    FixtureTree tree;
    tree.write("plain.ged", "0 HEAD\r\n1 NOTE VmRSS: is here\r\n0 TRLR\r\n");
    tree.write("empty.ged", QByteArray());
    QVERIFY(QFile::link(QStringLiteral("/proc/self/status"), tree.path("kernel.ged")));
    for (const IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
        const QByteArray what = IoBackEndName(backEnd).toUtf8();
        RecordingSink searched;
        SearchRun search(AllFilesContaining(tree.root(), QStringLiteral("VmRSS:")), searched);
        search.setIoBackEnd(backEnd);
        search.execute();
        QVERIFY2(searched.names() == QStringList{"plain.ged"}, what.constData());
        QVERIFY2(searched.skippedPaths.isEmpty(), what.constData());
        // Listed, with what an empty file gives.
        RecordingSink listed;
        SearchRun list(CriteriaFor(tree.root()), listed);
        list.setIoBackEnd(backEnd);
        list.execute();
        QList<FoundFile> rows = listed.rows;
        std::sort(rows.begin(), rows.end(),
                  [](const FoundFile& a, const FoundFile& b) { return a.Name < b.Name; });
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[1].Name, QStringLiteral("kernel.ged"));
        QCOMPARE(rows[1].Type, rows[0].Type); // empty.ged's
        QCOMPARE(rows[1].Char, rows[0].Char);
    }
#endif
}

// A proc file system mounted below the look-in folder, as /proc lies below /: never entered.
void TestFsFaults::procBelowTheLookInIsNotEntered() {
    FixtureTree tree;
    tree.write("plain.ged", "0 HEAD\r\n1 NOTE VmRSS: is here\r\n0 TRLR\r\n");
    tree.mkdir("proc");
    ProcMount proc(tree.path("proc"));
    if (!proc.ready())
        QSKIP(qPrintable(proc.why()));
    RecordingSink sink;
    SearchRun run(AllFilesContaining(tree.root(), QStringLiteral("VmRSS:")), sink);
    run.execute();
    QCOMPARE(sink.names(), QStringList{"plain.ged"});
    QCOMPARE(run.counts().folders, 1);
    QCOMPARE(sink.skippedPaths, QStringList());
}

// A look-in folder on a pseudo file system: its folders are walked, its files examined with
// an empty start, none opened, so none holds the text.
void TestFsFaults::lookInOnProcIsWalkedUnopened() {
    FixtureTree tree;
    tree.mkdir("proc");
    ProcMount proc(tree.path("proc"));
    if (!proc.ready())
        QSKIP(qPrintable(proc.why()));
    const QString lookIn = tree.path("proc/sys/kernel/");
    if (!QFileInfo(lookIn + QStringLiteral("random")).isDir())
        QSKIP("this kernel has no /proc/sys/kernel/random");
    for (const IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
        const QByteArray what = IoBackEndName(backEnd).toUtf8();
        RecordingSink sink;
        // Every file of /proc/sys/kernel holds a digit or a letter.
        SearchRun run(AllFilesContaining(lookIn, QStringLiteral("e")), sink);
        run.setIoBackEnd(backEnd);
        run.execute();
        QVERIFY2(sink.rows.isEmpty(), what.constData());
        QVERIFY2(run.counts().folders > 1, what.constData()); // random/ at least
        QVERIFY2(run.counts().found == 0, what.constData());
    }
}

void TestFsFaults::depthNotBoundedByOpenFiles_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::addColumn<QString>("containing");
    for (const IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
        const QByteArray name = IoBackEndName(backEnd).toUtf8();
        QTest::addRow("%s", name.constData()) << backEnd << QString();
        QTest::addRow("%s, content search", name.constData()) << backEnd << QStringLiteral("HEAD");
    }
}

// 300 levels with a side folder at each, under a limit of 24 more open files: the walk gives
// the outer folders' descriptors back and opens them again (through paths longer than any
// one call takes) for the side folders it meets on the way up, and finds every file.
void TestFsFaults::depthNotBoundedByOpenFiles() {
    QFETCH(IoBackEnd, backEnd);
    QFETCH(QString, containing);
    constexpr int kDepth = 300;
    FixtureTree tree;
    const QByteArray level = "a_folder_name_of_some_length"; // 300 of them: 8,700 bytes
    DeepTree deep(tree.root(), kDepth, level);
    QVERIFY2(deep.isValid(), "cannot make the deep tree");
    for (int d = 0; d < kDepth; ++d) {
        QVERIFY2(deep.write(d, "f.ged", Ged55()), "cannot write a file of the deep tree");
        QVERIFY2(deep.mkdir(d, "side"), "cannot make a side folder");
        QVERIFY2(deep.write(d, "side/s.ged", Ged55()), "cannot write a side folder's file");
    }
    SearchCriteria criteria = CriteriaFor(tree.root());
    criteria.ContainingText = containing;
    CountingSink sink;
    SearchRun run(criteria, sink);
    run.setIoBackEnd(backEnd);
    {
        DescriptorLimit limit(24);
        QVERIFY2(limit.active(), "could not lower the limit of open files");
        run.execute();
    }
    QCOMPARE(sink.skippedPaths, QStringList());
    QCOMPARE(sink.rows, 2 * kDepth);
    QCOMPARE(run.counts().folders, 2 * kDepth + 1);
}

// A FIFO without a writer, reached through a link named as a GEDCOM file: opening it to read
// would wait for a writer for ever; it is no regular file, so it is passed over.
void TestFsFaults::fifoThroughALinkIsPassedOver() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    QCOMPARE(::mkfifo(QFile::encodeName(tree.path("pipe")).constData(), 0600), 0);
    QVERIFY(QFile::link(tree.path("pipe"), tree.path("x.ged")));
    for (const IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
        const QByteArray what = IoBackEndName(backEnd).toUtf8();
        RecordingSink sink;
        SearchRun run(AllFilesContaining(tree.root(), QStringLiteral("HEAD")), sink);
        run.setIoBackEnd(backEnd);
        run.execute();
        QVERIFY2(!run.walkLetGo(), what.constData());
        QVERIFY2(sink.names() == QStringList{"a.ged"}, what.constData());
        QVERIFY2(sink.skippedPaths.isEmpty(), what.constData());
    }
}

void TestFsFaults::stopEndsASearchStuckOnAHungMount_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::newRow("sequential") << IoBackEnd::Sequential;
    QTest::newRow("threads") << IoBackEnd::Threads;
}

// A share that stops answering (here a FUSE mount of the test's own whose reads never return):
// the read waits in the kernel and no stop flag is looked at, yet a stop ends the run, and the
// walk it let go of ends once the share goes.
void TestFsFaults::stopEndsASearchStuckOnAHungMount() {
#ifndef Q_OS_LINUX
    QSKIP("FUSE is a Linux file system");
#else
    QFETCH(IoBackEnd, backEnd);
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.mkdir("share");
    StuckFileSystem share(tree.path("share"), {QStringLiteral("stuck.ged")},
                          StuckFileSystem::Behaviour::ReadsNeverAnswer);
    if (!share.mounted())
        QSKIP(qPrintable(share.skipReason()));
    RecordingSink sink;
    SearchRun run(CriteriaFor(tree.root()), sink);
    run.setIoBackEnd(backEnd);
    std::atomic<bool> readSeenStuck = false;
    std::thread stopper([&] {
        for (int waited = 0; share.readsWaiting() == 0 && waited < 600; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        readSeenStuck = share.readsWaiting() > 0;
        run.requestStop();
    });
    run.execute();
    stopper.join();
    share.abort(); // the read returns; the walk let go of ends by itself
    QTRY_COMPARE_WITH_TIMEOUT(RunningWalksLetGo().load(), 0, 30000);

    QVERIFY2(readSeenStuck, "the search never read the share's file");
    QVERIFY2(run.walkLetGo(), "the run waited for its walk");
    QCOMPARE(sink.finishedCalls, 1);
    QVERIFY2(sink.finalLine.startsWith(QStringLiteral("Search cancelled (")),
             qPrintable(sink.finalLine));
#endif
}
