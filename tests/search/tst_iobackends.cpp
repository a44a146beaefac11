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
            QStringList{f.Name, f.Path, f.Size, QString::number(f.SizeRaw), f.DateModified,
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
    void statusOnlyWhenAHeaderMayBeThere_data();
    void statusOnlyWhenAHeaderMayBeThere();
    void readAheadGivesTheSequentialStarts_data();
    void readAheadGivesTheSequentialStarts();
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

void TestIoBackEnds::statusOnlyWhenAHeaderMayBeThere_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("statusIfHeader");
    QTest::addColumn<bool>("skipped");
    const QByteArray header = Header("PAF");
    for (IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
        const QString name = IoBackEndName(backEnd);
        QTest::addRow("%s, no header, status if header", qPrintable(name))
            << backEnd << QByteArray("plain text") << true << true;
        QTest::addRow("%s, empty, status if header", qPrintable(name))
            << backEnd << QByteArray() << true << true;
        QTest::addRow("%s, header, status if header", qPrintable(name))
            << backEnd << header << true << false;
        QTest::addRow("%s, no header, status always", qPrintable(name))
            << backEnd << QByteArray("plain text") << false << false;
        QTest::addRow("%s, header, status always", qPrintable(name))
            << backEnd << header << false << false;
    }
}

// A file read only to see whether its window holds a header has its status asked only when it
// may; otherwise its kind, size and date stay unknown and it is marked so. Many files in one
// pass, so that every back end reads several runs, ahead of the walk.
void TestIoBackEnds::statusOnlyWhenAHeaderMayBeThere() {
    QFETCH(IoBackEnd, backEnd);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, statusIfHeader);
    QFETCH(bool, skipped);
    FixtureTree tree;
    constexpr int kFiles = 70;
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    for (int i = 0; i < kFiles; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'));
        tree.write(name, bytes);
        tree.setModified(name, when);
    }
    DirectoryListing listing(tree.root());
    FolderEntries entries(listing);
    std::vector<FileToOpen> files;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries.kind(i) == EntryKind::File)
            files.push_back({std::uint32_t(i), statusIfHeader});
    QCOMPARE(files.size(), std::size_t(kFiles));
    const std::unique_ptr<StartReader> reader = MakeStartReader(backEnd);
    reader->begin(listing, entries, files);
    for (std::size_t k = 0; k < files.size(); ++k) {
        const StartRead& read = reader->take(k).read;
        const QByteArray what = entries.nameText(files[k].entry).toUtf8();
        QVERIFY2(read.openError == 0, what.constData());
        QCOMPARE(QByteArray(read.bytes.data(), read.got), bytes);
        QVERIFY2(read.statusSkipped == skipped, what.constData());
        QVERIFY2(read.regular == !skipped, what.constData());
        QCOMPARE(read.size, skipped ? 0 : qint64(bytes.size()));
        QCOMPARE(read.lastWriteMs, skipped ? 0 : when.toMSecsSinceEpoch());
    }
    reader->end();
}

namespace {
// What one start gives, field by field, for a failure message that names the field.
QString StartText(const StartRead& read) {
    return QStringLiteral("open error %1, regular %2, folder %3, status skipped %4, size %5, "
                          "date %6, bytes %7")
        .arg(read.openError)
        .arg(read.regular)
        .arg(read.folder)
        .arg(read.statusSkipped)
        .arg(read.size)
        .arg(read.lastWriteMs)
        .arg(QString::fromLatin1(QByteArray(read.bytes.data(), read.got).toHex()));
}
} // namespace

void TestIoBackEnds::readAheadGivesTheSequentialStarts_data() {
    QTest::addColumn<int>("workers");
    QTest::addColumn<int>("runSize");
    QTest::addColumn<int>("runsAhead");
    QTest::addColumn<int>("endAfter"); // files taken before the first pass ends; -1: all
    struct Shape {
        const char* name;
        int workers, runSize, runsAhead;
    };
    const Shape shapes[] = {
        {"no worker: the walk reads every run", 0, 16, 8},
        {"one worker, runs of one file, one run ahead", 1, 1, 1},
        {"three workers, a ring of two runs", 3, 4, 2},
        {"as in a search", 8, 16, 8},
    };
    for (const Shape& s : shapes)
        for (const int endAfter : {-1, 0, 5, 37})
            QTest::addRow("%s, end after %d", s.name, endAfter)
                << s.workers << s.runSize << s.runsAhead << endAfter;
}

// Whatever the number of workers, the run size and the ring, every file's start comes out as
// the sequential reader gives it, in order; a pass ended part way leaves nothing behind for the
// next pass over the same slots. Every kind of entry, and files whose status waits for their
// window.
void TestIoBackEnds::readAheadGivesTheSequentialStarts() {
#ifdef Q_OS_WIN
    QSKIP("the read-ahead reader is for POSIX systems");
#else
    QFETCH(int, workers);
    QFETCH(int, runSize);
    QFETCH(int, runsAhead);
    QFETCH(int, endAfter);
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
    for (int i = 0; i < 30; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Header(i % 2 ? "PAF" : "GEDitCOM"));
    DirectoryListing listing(tree.root());
    FolderEntries entries(listing);
    std::vector<FileToOpen> files;
    for (std::size_t i = 0; i < entries.size(); ++i)
        for (const bool statusIfHeader : {false, true})
            files.push_back({std::uint32_t(i), statusIfHeader});
    QVERIFY2(files.size() >= 70, "too few files for several runs");

    std::vector<StartRead> expected(files.size());
    for (std::size_t k = 0; k < files.size(); ++k)
        ReadStart(listing, entries, files[k], expected[k]);

    ReadAheadStartReader reader{std::size_t(workers), std::size_t(runSize),
                                std::size_t(runsAhead)};
    if (endAfter >= 0) {
        reader.begin(listing, entries, files, nullptr);
        for (int k = 0; k < endAfter; ++k)
            reader.take(std::size_t(k));
        reader.end();
    }
    for (int pass = 0; pass < 2; ++pass) {
        reader.begin(listing, entries, files, nullptr);
        for (std::size_t k = 0; k < files.size(); ++k) {
            const QString what = QStringLiteral("pass %1, file %2 (%3%4)")
                                     .arg(pass)
                                     .arg(k)
                                     .arg(entries.nameText(files[k].entry))
                                     .arg(files[k].statusIfHeader ? ", status if header" : "");
            const QString actual = StartText(reader.take(k).read);
            QVERIFY2(actual == StartText(expected[k]),
                     qPrintable(what + QStringLiteral(": ") + actual + QStringLiteral(" against ") +
                                StartText(expected[k])));
        }
        reader.end();
    }
#endif
}

QTEST_GUILESS_MAIN(TestIoBackEnds)
#include "tst_iobackends.moc"
