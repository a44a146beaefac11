// A companion log that the same pass reads for its own sake is not opened again for the file it
// belongs to: what its own read told gives the file's log date, as asking by name would.

#include "FixtureTree.h"
#include "RecordingSink.h"
#include "platform/DirectoryListing.h"
#include "search/ContentMatch.h"
#include "search/FolderWalk.h"
#include "search/FoundRowBatch.h"
#include "search/RunState.h"
#include "search/SearchRun.h"
#include "search/StartReaderKinds.h"

#include <QTest>

Q_DECLARE_METATYPE(IoBackEnd)

namespace {
const QByteArray kHeader = "0 HEAD\r\n1 SOUR PAF\r\n1 GEDC\r\n2 VERS 5.5\r\n0 TRLR\r\n";
const QByteArray kTorvexLog = "Torvex version 3\r\nExported\r\n";
const QDateTime kBase(QDate(2020, 1, 2), QTime(3, 4, 5, 670));

// Files with and without logs, qualifying or not, more of them than one run holds; logs made
// before and after their files (file systems that list by age then list both ways round);
// logs that are no plain file; a log that is a row itself and has a log of its own.
void MakeLogs(const FixtureTree& tree) {
    for (int i = 0; i < 60; ++i) {
        const QString file = QStringLiteral("many/p%1.ged").arg(i, 2, 10, QLatin1Char('0'));
        const bool withLog = i % 3 != 0;
        const auto writeLog = [&] {
            tree.write(file + ".log", i % 2 ? kTorvexLog : QByteArray("Some other log\r\n"));
            tree.setModified(file + ".log", kBase.addSecs(60 * i));
        };
        if (withLog && i % 4 < 2)
            writeLog();
        tree.write(file, kHeader);
        if (withLog && i % 4 >= 2)
            writeLog();
    }
    tree.write("many/chain.ged", kHeader);
    tree.write("many/chain.ged.log", kHeader); // a row, and so no qualifying log
    tree.write("many/chain.ged.log.log", kTorvexLog);
    tree.setModified("many/chain.ged.log.log", kBase.addDays(3));
    tree.write("many/empty.ged", kHeader);
    tree.write("many/empty.ged.log", "");
    tree.write("many/folder.ged", kHeader);
    tree.mkdir("many/folder.ged.log");
    tree.write("many/linked.ged", kHeader);
    tree.write("elsewhere.log", kTorvexLog);
    tree.setModified("elsewhere.log", kBase.addDays(5));
    QFile::link(tree.path("elsewhere.log"), tree.path("many/linked.ged.log"));
}

// The log date of every row against what asking the log by name says.
void CompareWithAskingByName(const QList<FoundFile>& rows) {
    for (const FoundFile& row : rows) {
        const std::optional<LogDate> asked = CompanionLogDate(DirectoryListing(row.Path), row.Name);
        const QString what = row.Path + row.Name;
        QVERIFY2(row.LogFileDateRaw == (asked ? asked->value : 0),
                 qPrintable(QStringLiteral("%1: %2 in the row, %3 asked by name")
                                .arg(what)
                                .arg(row.LogFileDateRaw, 0, 'f', 9)
                                .arg(asked ? asked->value : 0, 0, 'f', 9)));
        QCOMPARE(row.LogFileDate, asked ? asked->text : QString());
    }
}

// A sequential reader that rewrites every log as soon as it has read it: a row still shows the
// log's date only when the log's own read gave it.
class RewritingReader : public SequentialStartReader {
public:
    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<StartFile> files, const StartPreparer* preparer) override {
        m_listing = &listing;
        m_names.clear();
        for (const StartFile& file : files)
            m_names << entries.nameText(file.entry);
        SequentialStartReader::begin(listing, entries, std::move(files), preparer);
    }
    FileStart& take(std::size_t k) override {
        FileStart& start = SequentialStartReader::take(k);
        const QString& name = m_names[qsizetype(k)];
        taken << name;
        if (name.endsWith(QLatin1String(".log"))) {
            QFile log(m_listing->folder() + QLatin1Char('/') + name);
            if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                log.write("Rewritten\r\n") < 0)
                qFatal("cannot rewrite %s", qPrintable(name));
        }
        return start;
    }

    QStringList taken; // the files read, in order

private:
    const DirectoryListing* m_listing = nullptr;
    QStringList m_names;
};
} // namespace

class TestCompanionLogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logDatesAsAskedByName_data();
    void logDatesAsAskedByName();
    void logReadForItsOwnRowIsNotReadAgain();
};

void TestCompanionLogs::logDatesAsAskedByName_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("rows");
    // All Files: the logs are read in the same pass as their files. GEDCOM Files: they are not,
    // so each is read for its file alone (by a reader thread through its own descriptors).
    for (IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads, IoBackEnd::Uring}) {
        QTest::addRow("%s, all files", qPrintable(IoBackEndName(backEnd)))
            << backEnd << QStringLiteral("All Files (*.*)") << 65;
        QTest::addRow("%s, GEDCOM files", qPrintable(IoBackEndName(backEnd)))
            << backEnd << QStringLiteral("GEDCOM Files (*.ged)") << 64;
    }
}

void TestCompanionLogs::logDatesAsAskedByName() {
    QFETCH(IoBackEnd, backEnd);
    QFETCH(QString, type);
    QFETCH(int, rows);
    FixtureTree tree;
    MakeLogs(tree);
    SearchCriteria criteria = CriteriaFor(tree.root(), type);
    criteria.IncludeSubfolders = true;
    RecordingSink sink;
    SearchRun run(criteria, sink);
    run.setIoBackEnd(backEnd);
    run.execute();
    QCOMPARE(int(sink.rows.size()), rows);
    QVERIFY2(sink.skippedPaths.isEmpty(), qPrintable(sink.skippedPaths.join(QLatin1Char(' '))));
    int dated = 0;
    for (const FoundFile& row : sink.rows)
        dated += row.LogFileDateRaw != 0;
    QVERIFY2(dated >= 20, qPrintable(QString::number(dated)));
    CompareWithAskingByName(sink.rows);
}

void TestCompanionLogs::logReadForItsOwnRowIsNotReadAgain() {
    FixtureTree tree;
    MakeLogs(tree);
    RunState state;
    state.criteria = CriteriaFor(tree.path("many"), QStringLiteral("All Files (*.*)"));
    RecordingSink sink;
    const SearchClock clock = [] { return qint64(0); };
    FoundRowBatch rows(sink, clock, {});
    RewritingReader reader;
    const WalkHooks hooks; // the walk keeps a reference
    {
        FolderWalk walk(state, sink, rows, clock, reader, hooks);
        walk.walk(tree.path("many/"));
    }
    rows.handOver();

    // Every qualifying log's date is its first read's: a log read before its file is not read
    // again (the second read would find it rewritten), one read after it was asked by name.
    int logFirst = 0, dated = 0;
    for (const FoundFile& row : sink.rows) {
        if (!row.Name.startsWith(QLatin1Char('p')))
            continue;
        const int number = row.Name.mid(1, 2).toInt();
        const bool qualifying = number % 3 != 0 && number % 2 != 0;
        const DateTimeValue due =
            qualifying ? DateTimeValueFromEpochMs(kBase.addSecs(60 * number).toMSecsSinceEpoch())
                       : 0;
        QVERIFY2(row.LogFileDateRaw == due, qPrintable(QStringLiteral("%1: log date %2, due %3")
                                                           .arg(row.Name)
                                                           .arg(row.LogFileDateRaw, 0, 'f', 9)
                                                           .arg(due, 0, 'f', 9)));
        const qsizetype logAt = reader.taken.indexOf(row.Name + QStringLiteral(".log"));
        dated += qualifying;
        logFirst += qualifying && logAt >= 0 && logAt < reader.taken.indexOf(row.Name);
    }
    QCOMPARE(dated, 20);
    if (logFirst == 0)
        QSKIP("the file system listed no qualifying log before its file");
}

QTEST_GUILESS_MAIN(TestCompanionLogs)
#include "tst_companionlogs.moc"
