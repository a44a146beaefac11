// The companion log rule, and every row's log date as asking the log by name gives it, whichever
// way the files are read.

#include "FixtureTree.h"
#include "RecordingSink.h"
#include "platform/DirectoryListing.h"
#include "search/CompanionLog.h"
#include "search/FolderWalk.h"
#include "search/FoundRowBatch.h"
#include "search/RunState.h"
#include "search/SearchRun.h"
#include "search/StartReaders.h"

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

} // namespace

class TestCompanionLogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logDatesAsAskedByName_data();
    void logDatesAsAskedByName();
    void names_data();
    void names();
    void torvexLogMark_data();
    void torvexLogMark();
};

void TestCompanionLogs::logDatesAsAskedByName_data() {
    QTest::addColumn<IoBackEnd>("backEnd");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("rows");
    // All Files: the logs are rows of the same pass as their files. GEDCOM Files: they are not.
    for (IoBackEnd backEnd : {IoBackEnd::Sequential, IoBackEnd::Threads}) {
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

void TestCompanionLogs::names_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("log");
    QTest::addColumn<bool>("isLog");
    QTest::addColumn<QString>("dataFile");
    QTest::newRow("plain") << "/a/tree.ged"
                           << "/a/tree.ged.log" << false << "/a/tree";
    QTest::newRow("a log itself") << "/a/tree.ged.log"
                                  << "/a/tree.ged.log.log" << true << "/a/tree.ged";
    QTest::newRow("upper-case extension") << "/a/TREE.GED.LOG"
                                          << "/a/TREE.GED.LOG.log" << true << "/a/TREE.GED";
    QTest::newRow("no extension") << "/a/tree"
                                  << "/a/tree.log" << false << "/a/tree";
    QTest::newRow("dot in the folder") << "/a.log/tree"
                                       << "/a.log/tree.log" << false << "/a.log/tree";
}

// A log's name is the whole file name with ".log" appended; a found log shows its data file.
void TestCompanionLogs::names() {
    QFETCH(QString, file);
    QTEST(CompanionLogName(file), "log");
    QFETCH(bool, isLog);
    QCOMPARE(IsLogFileName(file), isLog);
    if (isLog)
        QTEST(DataFileOfLog(file), "dataFile");
}

void TestCompanionLogs::torvexLogMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("torvexLog");
    QTest::newRow("the mark") << "Torvex version 3.1\r\n" << true;
    QTest::newRow("the mark alone") << "Torvex version" << true;
    QTest::newRow("other case") << "torvex version 3" << false;
    QTest::newRow("after a blank") << " Torvex version 3" << false;
    QTest::newRow("another log") << "Some other log" << false;
    QTest::newRow("empty") << "" << false;
}

void TestCompanionLogs::torvexLogMark() {
    QFETCH(QString, text);
    QTEST(IsTorvexLogText(text), "torvexLog");
}

QTEST_GUILESS_MAIN(TestCompanionLogs)
#include "tst_companionlogs.moc"
