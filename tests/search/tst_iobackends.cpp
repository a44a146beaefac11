// Every way of reading files' starts gives the same run as the plain sequential walk: the same
// rows in the same order, the same progress and final lines, the same entries passed over, also
// when files vanish after their folder was listed and when the run is stopped part way.

#include "FixtureTree.h"
#include "RecordingSink.h"
#include "ZipFixtures.h"
#include "platform/DirectoryListing.h"
#include "search/FolderEntries.h"
#include "search/ReadAheadStartReader.h"
#include "search/SearchRun.h"
#include "search/StartReaderChoice.h"
#include "search/StartReaders.h"

#include <QDirIterator>
#include <QSet>
#include <QTest>
#include <sys/stat.h>
#include <thread>

Q_DECLARE_METATYPE(IoBackEnd)

namespace {
QByteArray Header(const char* program) {
    return QByteArray("0 HEAD\r\n1 SOUR ") + program + "\r\n1 GEDC\r\n2 VERS 5.5\r\n0 TRLR\r\n";
}

// The same tree every time it is made: every kind of entry the walk meets, and more files in
// one folder than any back end reads ahead.
void MakeTree(const FixtureTree& tree) {
    for (int i = 0; i < 150; ++i)
        tree.write(QStringLiteral("many/f%1.ged").arg(i, 3, 10, QLatin1Char('0')),
                   i % 7 == 0 ? QByteArray("not a header") : Header("PAF"));
    for (int i = 0; i < 40; ++i)
        tree.write(QStringLiteral("many/n%1.txt").arg(i), i % 3 ? Header("X") : "plain");
    // Companion logs spread over the runs read ahead: qualifying, not qualifying, and one that
    // cannot be read (its file is abandoned, reported in its place in the order).
    for (int i = 5; i < 150; i += 11)
        tree.write(QStringLiteral("many/f%1.ged.log").arg(i, 3, 10, QLatin1Char('0')),
                   i % 2 ? "Torvex version 3\r\n" : "Some other log\r\n");
    if (QFileInfo(QStringLiteral("/proc/sys/vm/drop_caches")).exists())
        QFile::link(QStringLiteral("/proc/sys/vm/drop_caches"), tree.path("many/f100.ged.log"));
    tree.write("smith.ged", Header("Legacy"));
    tree.write("smith.ged.log", "Torvex version 3\r\n");
    tree.write("Blacksmith.GED", Header("RootsMagic"));
    tree.write("caf\xC3\xA9.ged", Header("Gramps"));
    tree.write("family.tvx", "; This is a Torvex organize file\r\n");
    tree.write("large.tvx", "; This is a Torvex organize file\r\n" + QByteArray(5000, 'x'));
    tree.write("notes.txt", "0 HEAD\r\n1 CHAR ANSI\r\n0 TRLR\r\n");
    tree.write("empty.ged", "");
    tree.write("sub/deeper/jones.ged", Header("FTM"));
    WriteGedzip(tree.path("archive.gdz"), ZipKind::Deflated, Header("Gramps"));
    WriteGedzip(tree.path("many/stored.gdz"), ZipKind::Stored, Header("Legacy"));
    WriteGedzip(tree.path("many/locked.GDZ"), ZipKind::Encrypted, Header("PAF"));
    WriteGedzip(tree.path("sub/cut.gdz"), ZipKind::Truncated, Header("PAF"));
    WriteGedzip(tree.path("sub/bare.gdz"), ZipKind::NoGedcom, Header("PAF"));
    tree.write("sub/gone1.ged", Header("A"));
    tree.write("sub/gone2.ged", Header("B"));
    tree.write("sub/becomes-folder.ged", Header("C"));
    tree.write("sub/stays.ged", Header("D"));
    QFile::link(tree.path("smith.ged"), tree.path("link-to-smith.ged"));
    QFile::link(tree.path("sub"), tree.path("link-to-sub"));
    QFile::link(tree.path("nowhere.ged"), tree.path("broken.ged"));
    ::mkfifo(QFile::encodeName(tree.path("pipe.ged")).constData(), 0600);
    // Fixed times, so that two trees made a second apart give the same rows.
    QDirIterator files(tree.root(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    while (files.hasNext()) {
        const QString path = files.next();
        if (!QFileInfo(path).isSymLink() && QFileInfo(path).isFile())
            tree.setModified(path.mid(tree.root().size()), when);
    }
}

// Files that go (or change kind) after their folder was listed, before they are examined.
void Vanish(const FixtureTree& tree, const QString& folder) {
    if (!folder.endsWith(QLatin1String("/sub/")))
        return;
    QFile::remove(tree.path("sub/gone1.ged"));
    QFile::remove(tree.path("sub/gone2.ged"));
    QFile::remove(tree.path("sub/becomes-folder.ged"));
    QDir().mkdir(tree.path("sub/becomes-folder.ged"));
}

// The order in which the file system lists each folder, below root, relative to it.
QStringList ListingOrder(const QString& root, const QString& relative = QString()) {
    QStringList order;
    DirectoryListing listing(root + relative);
    ListingEntry entry;
    QStringList folders;
    while (listing.next(entry)) {
        order << relative + entry.name;
        if (entry.kind == EntryKind::Folder)
            folders << relative + entry.name + QLatin1Char('/');
    }
    for (const QString& folder : folders)
        order << ListingOrder(root, folder);
    return order;
}

struct Outcome {
    QStringList rows; // every field of every row, the tree's root left out
    QStringList progress;
    QStringList skipped;
    QString finalLine;
    QStringList order;
    IoBackEnd used = IoBackEnd::Auto;
    int pafRows = 0;  // rows whose program is "PAF"
    int pafTexts = 0; // the distinct texts (by their data) those rows hold
};

QString Relative(QString text, const QString& root) {
    return text.replace(root, QStringLiteral("<root>/"));
}

Outcome Run(IoBackEnd backEnd, const SearchCriteria& base, qint64 stopAfter) {
    FixtureTree tree;
    MakeTree(tree);
    SearchCriteria criteria = base;
    criteria.LookIn = tree.root();
    RecordingSink sink;
    qint64 now = 0;
    SearchRun run(criteria, sink, [&] { return now += 1000; }); // every progress report due
    run.setIoBackEnd(backEnd);
    WalkHooks hooks;
    hooks.stopAfterExamined = stopAfter;
    hooks.listed = [&](const QString& folder) { Vanish(tree, folder); };
    Outcome outcome;
    outcome.order = ListingOrder(tree.root());
    run.setWalkHooks(hooks);
    run.execute();
    for (const FoundFile& f : sink.rows)
        outcome.rows << Relative(
            QStringList{f.Name, f.Path, f.SizeText(), QString::number(f.SizeRaw), f.DateModified,
                        QString::number(f.DateModifiedRaw, 'f', 9), f.LogFileDate,
                        QString::number(f.LogFileDateRaw), f.Type, f.Program, f.Dest, f.Char, f.BOM}
                .join(QLatin1Char('|')),
            tree.root());
    for (const QString& line : sink.progressLines)
        outcome.progress << Relative(line, tree.root());
    for (const QString& line : sink.skippedPaths)
        outcome.skipped << Relative(line, tree.root());
    outcome.finalLine = sink.finalLine;
    outcome.used = run.ioBackEndUsed();
    QSet<const QChar*> pafTexts;
    for (const FoundFile& f : sink.rows) {
        if (f.Program == QLatin1String("PAF")) {
            ++outcome.pafRows;
            pafTexts.insert(f.Program.constData());
        }
    }
    outcome.pafTexts = int(pafTexts.size());
    return outcome;
}
} // namespace

class TestIoBackEnds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sameRunEveryWay_data();
    void sameRunEveryWay();
    void rowsShareTheirHeaderTexts_data();
    void rowsShareTheirHeaderTexts();
    void backEndNames();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void slowRunsReadAsQuickOnes();
    void onlySleepingReadsCountAsSlow_data();
    void onlySleepingReadsCountAsSlow();
    void quickReadsAgainSendTheHelpersBack();
};

void TestIoBackEnds::sameRunEveryWay_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("nameContains");
    QTest::addColumn<QString>("containing");
    QTest::addColumn<qint64>("stopAfter");
    const QList<std::pair<const char*, IoBackEnd>> backEnds = {{"threads", IoBackEnd::Threads},
                                                               {"auto", IoBackEnd::Auto}};
    struct Case {
        const char* name;
        const char* type;
        const char* nameContains;
        const char* containing;
        qint64 stopAfter;
    };
    const Case cases[] = {
        {"all files", "All Files (*.*)", "", "", 0},
        {"ged and tvx", "Torvex & GEDCOM Files (*.tvx,*.ged)", "", "", 0},
        {"name filter", "GEDCOM Files (*.ged)", "SMI", "", 0},
        {"non-ASCII name filter", "GEDCOM Files (*.ged)", "\u00c9", "", 0},
        {"containing text", "All Files (*.*)", "", "legacy", 0},
        {"except ged", "All Files except *.ged", "", "", 0},
        {"archives", "GEDZIP Files (*.gdz)", "", "", 0},
        {"inside archives", "GEDZIP Files (*.gdz)", "", "legacy", 0},
        {"stop after the first file", "All Files (*.*)", "", "", 1},
        {"stop after 5", "All Files (*.*)", "", "", 5},
        {"stop inside a read-ahead", "All Files (*.*)", "", "", 37},
        {"stop past one batch", "All Files (*.*)", "", "", 100},
        {"stop after 120 with a text", "GEDCOM Files (*.ged)", "", "HEAD", 120},
    };
    for (const auto& [label, backEnd] : backEnds)
        for (const Case& c : cases)
            QTest::addRow("%s, %s", label, c.name)
                << backEnd << QString::fromUtf8(c.type) << QString::fromUtf8(c.nameContains)
                << QString::fromUtf8(c.containing) << c.stopAfter;
}

void TestIoBackEnds::sameRunEveryWay() {
    QFETCH(IoBackEnd, backEnd);
    QFETCH(QString, type);
    QFETCH(QString, nameContains);
    QFETCH(QString, containing);
    QFETCH(qint64, stopAfter);
    SearchCriteria criteria;
    criteria.TypeText = type;
    criteria.IncludeSubfolders = true;
    criteria.NameContains = nameContains;
    criteria.ContainingText = containing;
    const Outcome expected = Run(IoBackEnd::Sequential, criteria, stopAfter);
    const Outcome actual = Run(backEnd, criteria, stopAfter);
    if (actual.order != expected.order)
        QSKIP("the file system listed two equal trees in different orders");
    QVERIFY2(!expected.rows.isEmpty(), "the tree gave no rows at all");
    QVERIFY2(expected.finalLine.startsWith(stopAfter > 0 ? QLatin1String("Search cancelled (")
                                                         : QLatin1String("Search ended (")),
             qPrintable(expected.finalLine));
    QCOMPARE(actual.rows, expected.rows);
    QCOMPARE(actual.progress, expected.progress);
    QCOMPARE(actual.skipped, expected.skipped);
    QCOMPARE(actual.finalLine, expected.finalLine);
}

void TestIoBackEnds::rowsShareTheirHeaderTexts_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    for (IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads})
        QTest::addRow("%s", qPrintable(IoBackEndName(backEnd))) << backEnd;
}

// A header's texts are made once per thread that reads, not once per file: the window keeps
// each shared text once, and tells them apart by their data alone when the rows share it.
void TestIoBackEnds::rowsShareTheirHeaderTexts() {
    QFETCH(IoBackEnd, backEnd);
    SearchCriteria criteria;
    criteria.TypeText = QStringLiteral("All Files (*.*)");
    criteria.IncludeSubfolders = true;
    const Outcome outcome = Run(backEnd, criteria, 0);
    QVERIFY2(outcome.pafRows >= 100, qPrintable(QString::number(outcome.pafRows)));
    // At most one text for each reading thread (eight workers) and one for the walk's own.
    QVERIFY2(
        outcome.pafTexts <= 10,
        qPrintable(
            QStringLiteral("%1 texts for %2 rows").arg(outcome.pafTexts).arg(outcome.pafRows)));
}

void TestIoBackEnds::backEndNames() {
    for (IoBackEnd b : {IoBackEnd::Auto, IoBackEnd::Threads, IoBackEnd::Sequential})
        QCOMPARE(IoBackEndFromName(IoBackEndName(b)), std::optional<IoBackEnd>(b));
    QCOMPARE(IoBackEndFromName(QStringLiteral("fast")), std::optional<IoBackEnd>());
    QCOMPARE(MakeStartReader(IoBackEnd::Sequential)->backEnd(), IoBackEnd::Sequential);
    QCOMPARE(MakeStartReader(IoBackEnd::Threads)->backEnd(), IoBackEnd::Threads);
    QCOMPARE(MakeStartReader(IoBackEnd::Auto)->backEnd(), IoBackEnd::Threads);
    QCOMPARE(IoBackEndFromName(QStringLiteral("uring")), std::optional<IoBackEnd>());
}

void TestIoBackEnds::onlyRegularFilesAreRead_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::addColumn<QString>("target"); // what the files are links to; empty: plain files
    QTest::addColumn<bool>("regular");
    QTest::addColumn<bool>("pseudo");
    QTest::addColumn<QByteArray>("bytes");
    for (IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
        const QByteArray name = IoBackEndName(backEnd).toUtf8();
        QTest::addRow("%s, regular files", name.constData())
            << backEnd << QString() << true << false << Header("PAF");
        QTest::addRow("%s, links to a FIFO without writer", name.constData())
            << backEnd << QStringLiteral("pipe") << false << false << QByteArray();
#ifdef Q_OS_LINUX
        QTest::addRow("%s, links to a file of /proc", name.constData())
            << backEnd << QStringLiteral("/proc/self/status") << true << true << QByteArray();
        QTest::addRow("%s, links to a character device", name.constData())
            << backEnd << QStringLiteral("/dev/zero") << false << false << QByteArray();
#endif
    }
}

// Only a regular file on an ordinary file system is read, whatever the name and the listing
// say: a FIFO would hang a read (or a blocking open), a device may never end, a kernel file
// may give away what it holds (/proc/kmsg). Many files in one pass, so that every back end reads
// several runs, ahead of the walk.
void TestIoBackEnds::onlyRegularFilesAreRead() {
#ifdef Q_OS_WIN
    QSKIP("FIFOs, devices and pseudo file systems are POSIX matters");
#else
    QFETCH(IoBackEnd, backEnd);
    QFETCH(QString, target);
    QFETCH(bool, regular);
    QFETCH(bool, pseudo);
    QFETCH(QByteArray, bytes);
    FixtureTree tree;
    QVERIFY(tree.mkdir("in").size() > 0);
    ::mkfifo(QFile::encodeName(tree.path("pipe")).constData(), 0600);
    constexpr int kFiles = 70;
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("in/x%1.ged").arg(i, 2, 10, QLatin1Char('0'));
        if (target.isEmpty())
            tree.write(name, bytes);
        else
            QVERIFY(QFile::link(target.startsWith('/') ? target : tree.path(target),
                                tree.path(name)));
    }
    DirectoryListing listing(tree.path("in/"));
    FolderEntries entries(listing);
    std::vector<FileToOpen> files;
    for (std::size_t i = 0; i < entries.size(); ++i)
        files.push_back({std::uint32_t(i), entries.kind(i) == EntryKind::File});
    QCOMPARE(files.size(), std::size_t(kFiles));
    const std::unique_ptr<StartReader> reader = MakeStartReader(backEnd);
    reader->begin(listing, entries, files);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const StartRead& read = reader->take(k).read;
        const QByteArray what = entries.nameText(files[k].entry).toUtf8();
        QVERIFY2(read.openError == 0, what.constData());
        QVERIFY2(read.regular == regular, what.constData());
        QVERIFY2(read.onPseudoFileSystem == pseudo, what.constData());
        QVERIFY2(QByteArray(read.bytes.data(), read.got) == bytes, what.constData());
    }
    reader->end();
#endif
}

// Once reads are slow, a run's files are all opened and their starts asked for before any is
// read: each file must come out as when read one after the other, whatever kind of entry it is
// and whether its status waits for its window.
void TestIoBackEnds::slowRunsReadAsQuickOnes() {
#ifdef Q_OS_WIN
    QSKIP("the run readers are for POSIX systems");
#else
    FixtureTree tree;
    tree.write("a.ged", Header("PAF"));
    tree.write("b.txt", "plain text");
    tree.write("c.txt", Header("X"));
    tree.write("empty.ged", "");
    tree.write("large.ged", Header("Y") + QByteArray(10000, 'x'));
    tree.mkdir("folder.ged");
    QFile::link(tree.path("a.ged"), tree.path("link.ged"));
    QFile::link(tree.path("nowhere"), tree.path("broken.ged"));
    ::mkfifo(QFile::encodeName(tree.path("pipe.ged")).constData(), 0600);
#ifdef Q_OS_LINUX
    QFile::link(QStringLiteral("/proc/self/status"), tree.path("kernel.ged"));
#endif
    DirectoryListing listing(tree.root());
    FolderEntries entries(listing);
    std::vector<FileToOpen> files;
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (const bool listedAsFile : {false, true})
            if (!listedAsFile || entries.kind(i) == EntryKind::File) // as the walk says it
                files.push_back({std::uint32_t(i), listedAsFile});
    QVERIFY(files.size() >= 14);
    CallRunReader reader;
    std::vector<PreparedStart> quick(files.size()), slow(files.size());
    reader.read(listing.nativeHandle(), entries, files.data(), files.size(), quick.data(), false);
    reader.read(listing.nativeHandle(), entries, files.data(), files.size(), slow.data(), true);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const QByteArray what = entries.nameText(files[k].entry).toUtf8() +
                                (files[k].listedAsFile ? " (listed as a file)" : "");
        const StartRead& q = quick[k].read;
        const StartRead& s = slow[k].read;
        QVERIFY2(q.openError == s.openError, what.constData());
        QVERIFY2(q.regular == s.regular, what.constData());
        QVERIFY2(q.folder == s.folder, what.constData());
        QVERIFY2(q.onPseudoFileSystem == s.onPseudoFileSystem, what.constData());
        QVERIFY2(q.size == s.size, what.constData());
        QVERIFY2(q.lastWriteMs == s.lastWriteMs, what.constData());
        QVERIFY2(QByteArray(q.bytes.data(), q.got) == QByteArray(s.bytes.data(), s.got),
                 what.constData());
    }
#endif
}

#ifndef Q_OS_WIN
namespace {
// What a paced reader gives for every file: gone, so that nothing is examined further.
void MarkGone(PreparedStart* out, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
        out[j].read.openError = ENOENT;
        out[j].read.got = 0;
    }
}

// Passes of one folder's worth of files through reader, each taken to its end, as the walk
// takes them. The files all name the fixture's one file: the paced readers never open it.
void TakePasses(ReadAheadStartReader& reader, int passes, std::size_t files) {
    FixtureTree tree;
    tree.write("a.ged", Header("PAF"));
    DirectoryListing listing(tree.root());
    FolderEntries entries(listing);
    for (int pass = 0; pass < passes; ++pass) {
        reader.begin(listing, entries,
                     std::vector<FileToOpen>(files, FileToOpen{0, false, NameExtension::Other}),
                     nullptr);
        for (std::size_t k = 0; k < files; ++k)
            QCOMPARE(reader.take(k).read.openError, ENOENT);
        reader.end();
    }
}

// A run reader that takes its time over every run, either asleep (as a read from the device) or
// busy on its processor (as a thread that lost its processor to another); it notes whether it
// was ever asked to read as for slow reads.
class PacedRunReader : public StartRunReader {
public:
    PacedRunReader(std::chrono::microseconds perRun, bool asleep, std::atomic<bool>& askedSlow)
        : m_perRun(perRun), m_asleep(asleep), m_askedSlow(askedSlow) {}
    void read(int, const FolderEntries&, const FileToOpen*, std::size_t count, PreparedStart* out,
              bool slowReads) override {
        if (slowReads)
            m_askedSlow.store(true);
        if (m_asleep) {
            std::this_thread::sleep_for(m_perRun);
        } else {
            const auto until = std::chrono::steady_clock::now() + m_perRun;
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        MarkGone(out, count);
    }

private:
    const std::chrono::microseconds m_perRun;
    const bool m_asleep;
    std::atomic<bool>& m_askedSlow;
};

// A run reader that sleeps over its runs while the shared count of slow runs lasts (a cold
// disk), then reads at once (the files are cached now); it notes how it was last asked to read.
class TurningQuickRunReader : public StartRunReader {
public:
    TurningQuickRunReader(std::atomic<int>& slowRunsLeft, std::atomic<bool>& askedSlow,
                          std::atomic<bool>& lastAskedSlow)
        : m_slowRunsLeft(slowRunsLeft), m_askedSlow(askedSlow), m_lastAskedSlow(lastAskedSlow) {}
    void read(int, const FolderEntries&, const FileToOpen*, std::size_t count, PreparedStart* out,
              bool slowReads) override {
        if (slowReads)
            m_askedSlow.store(true);
        m_lastAskedSlow.store(slowReads);
        if (m_slowRunsLeft.fetch_sub(1) > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        MarkGone(out, count);
    }

private:
    std::atomic<int>& m_slowRunsLeft;
    std::atomic<bool>& m_askedSlow;
    std::atomic<bool>& m_lastAskedSlow;
};
} // namespace
#endif

void TestIoBackEnds::onlySleepingReadsCountAsSlow_data() {
    QTest::addColumn<bool>("asleep");
    QTest::addColumn<bool>("slowExpected");
    QTest::newRow("busy worker, walk waits long") << false << false;
    QTest::newRow("every reader asleep") << true << true;
}

// Reads that are merely slow to come back (the worker lost its processor) must not switch the
// search to reading as from a cold disk, with every worker called in; reads during which their
// thread slept must.
void TestIoBackEnds::onlySleepingReadsCountAsSlow() {
#ifdef Q_OS_WIN
    QSKIP("the run readers are for POSIX systems");
#else
    QFETCH(bool, asleep);
    QFETCH(bool, slowExpected);
    std::atomic<bool> askedSlow{false};
    // The workers take 3 ms a run; the walk reads its own runs at once when busy, so that it
    // keeps waiting well over a millisecond for the workers' runs.
    const std::chrono::microseconds workerRun(3000);
    std::vector<std::unique_ptr<StartRunReader>> workers;
    for (int w = 0; w < 2; ++w)
        workers.push_back(std::make_unique<PacedRunReader>(workerRun, asleep, askedSlow));
    auto walkReader = std::make_unique<PacedRunReader>(
        asleep ? workerRun : std::chrono::microseconds(0), asleep, askedSlow);
    ReadAheadStartReader reader(std::move(workers), std::move(walkReader), 1, 4, 4, 8, 8,
                                IoBackEnd::Threads);
    TakePasses(reader, 3, 400);
    QCOMPARE(askedSlow.load(), slowExpected);
#endif
}

// Slow reads call every worker in; once reads have been quick for a while (the rest of the tree
// is cached, or the slowness was the machine's), the search goes back to the walk and one worker.
void TestIoBackEnds::quickReadsAgainSendTheHelpersBack() {
#ifdef Q_OS_WIN
    QSKIP("the run readers are for POSIX systems");
#else
    std::atomic<int> slowRunsLeft{30};
    std::atomic<bool> askedSlow{false}, lastAskedSlow{false};
    std::vector<std::unique_ptr<StartRunReader>> workers;
    for (int w = 0; w < 3; ++w)
        workers.push_back(
            std::make_unique<TurningQuickRunReader>(slowRunsLeft, askedSlow, lastAskedSlow));
    ReadAheadStartReader reader(
        std::move(workers),
        std::make_unique<TurningQuickRunReader>(slowRunsLeft, askedSlow, lastAskedSlow), 1, 4, 4, 8,
        8, IoBackEnd::Threads);
    TakePasses(reader, 4, 1000);
    QVERIFY2(askedSlow.load(), "slow reads never called the workers in");
    QVERIFY2(!lastAskedSlow.load(), "quick reads did not send the workers back");
#endif
}

QTEST_GUILESS_MAIN(TestIoBackEnds)
#include "tst_iobackends.moc"
