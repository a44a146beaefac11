/*
 * Tests the scan command's option parsing and its in-process run. ParseScanOptions turns argument
 * lists into criteria, and RunScanCommand writes rows to one stream and per-path errors, progress
 * and the final line to another. Each test builds a FixtureTree of GEDCOM files, parses arguments
 * and runs the command against CapturedOutput or a FullDevice. It then checks the returned status,
 * the rows in TSV, CSV, JSON or -0 form, and the exact stderr wording. Stop requests reach a run
 * through an atomic pointer to its stop flag, and an injected clock decides when progress reports
 * fall due.
 */
#include "CliTestStreams.h"
#include "FixtureTree.h"
#include "UnreadableFile.h"
#include "cli/CommandLine.h"
#include "cli/ExitStatus.h"
#include "cli/ScanCommand.h"
#include "rows/TextEscaping.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Qt Test runs each private slot as one test function; a slot ending in _data fills a table, and
// the slot of the same name without the suffix runs once per row of it.
class TestScanCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void options_data();
    void options();
    void badUsage_data();
    void badUsage();
    void tsvRowsAndFinalLine();
    void lookInThatCannotBeSearched_data();
    void lookInThatCannotBeSearched();
    void unreadablePathsOnStderr();
    void csvQuoting();
    void jsonRawNumbers();
    void writeErrorStopsTheRun();
    void stopRequestEndsWithCompleteRows();
    void stopBeforeTheRunCarriesOver();
    void terminalGetsNoRawControls_data();
    void terminalGetsNoRawControls();
};

// The expected folder always ends in one separator, whether the argument had one or not. The
// in-what mode is compared as an int: no --in gives 0, log gives 1, all gives 2.
void TestScanCommand::options_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("lookIn");
    QTest::addColumn<int>("inWhat");
    QTest::newRow("defaults") << QStringList{"/fam"} << "GEDCOM Files (*.ged)"
                              << "/fam/" << 0;
    QTest::newRow("separator kept") << QStringList{"/fam/"} << "GEDCOM Files (*.ged)"
                                    << "/fam/" << 0;
    QTest::newRow("type and in") << QStringList{"--type", "All Files (*.*)", "--in", "all", "/x"}
                                 << "All Files (*.*)"
                                 << "/x/" << 2;
    // After "--", "--odd" is taken as the folder rather than as an option, and it gets the
    // separator like any other folder.
    QTest::newRow("log") << QStringList{"--in", "log", "--", "--odd"} << "GEDCOM Files (*.ged)"
                         << "--odd/" << 1;
}

// QVERIFY2 ends the row before o is dereferenced when the parse fails, and prints the parser's
// error; each QTEST compares one criteria field with the row's column of that name.
void TestScanCommand::options() {
    QFETCH(QStringList, args);
    QString error;
    const auto o = ParseScanOptions(args, error);
    QVERIFY2(o.has_value(), qPrintable(error));
    QTEST(o->criteria.TypeText, "type");
    QTEST(o->criteria.LookIn, "lookIn");
    QTEST(int(o->criteria.InWhat), "inWhat");
}

// Each row must be refused: no folder, two folders, an unknown option, a trailing option with no
// value, an --in word outside the known ones, and an empty --type.
void TestScanCommand::badUsage_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("two folders") << QStringList{"/a", "/b"};
    QTest::newRow("unknown option") << QStringList{"--frobnicate", "/a"};
    QTest::newRow("missing value") << QStringList{"/a", "--type"};
    QTest::newRow("bad in") << QStringList{"--in", "everything", "/a"};
    QTest::newRow("empty type") << QStringList{"--type", "", "/a"};
}

// A refused parse must both return no value and fill error, so a caller always has a message to
// print.
void TestScanCommand::badUsage() {
    QFETCH(QStringList, args);
    QString error;
    QVERIFY(!ParseScanOptions(args, error).has_value());
    QVERIFY(!error.isEmpty());
}

void TestScanCommand::tsvRowsAndFinalLine() {
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    // A real tab in a file name must come out as the two characters backslash and t; a raw tab
    // would add a field to the row.
    tree.write("tab\tname.ged", Ged55());
    QString error;
    const auto o = ParseScanOptions({"--name", "smith", tree.root()}, error);
    QVERIFY(o);
    CapturedOutput out, err;
    QCOMPARE(RunScanCommand(*o, out.stream(), err.stream(), false), 0);
    // SkipEmptyParts drops the empty piece after the last newline, so a header and one row count
    // as 2.
    const QStringList lines = out.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines[0].startsWith(QLatin1String("Name\tPath\tSize\tSizeRaw\t")));
    const QStringList fields = lines[1].split(QLatin1Char('\t'));
    QCOMPARE(fields.size(), 13);
    QCOMPARE(fields[0], QStringLiteral("smith.ged"));
    QCOMPARE(fields[3], QString::number(Ged55().size()));
    QCOMPARE(fields[8], QStringLiteral("GEDCOM 5.5"));
    QCOMPARE(err.text(), QStringLiteral("Search ended (1 file found in 1 folder)\n"));

    // A second run without --name lists both files. Its status is not checked, only that the tab
    // in the name was written as \t.
    const auto all = ParseScanOptions({tree.root()}, error);
    CapturedOutput allOut, allErr;
    RunScanCommand(*all, allOut.stream(), allErr.stream(), false);
    QVERIFY2(allOut.text().contains(QLatin1String("tab\\tname.ged")), qPrintable(allOut.text()));
}

void TestScanCommand::lookInThatCannotBeSearched_data() {
    QTest::addColumn<QString>("folder"); // "ROOT" stands for the fixture tree's root
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << "ROOT/missing"
                             << "Cannot search \"ROOT/missing\": No such file or directory.\n";
    QTest::newRow("a file") << "ROOT/smith.ged"
                            << "Cannot search \"ROOT/smith.ged\": Not a directory.\n";
}

void TestScanCommand::lookInThatCannotBeSearched() {
    QFETCH(QString, folder);
    QFETCH(QString, message);
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    QString root = tree.root();
    // root() ends in a separator. Chopping it first keeps "ROOT/missing" from becoming a path with
    // a double slash, both in the argument and in the expected message.
    root.chop(1);
    folder.replace(QLatin1String("ROOT"), root);
    message.replace(QLatin1String("ROOT"), root);
    QString error;
    const auto o = ParseScanOptions({folder}, error);
    QVERIFY2(o, qPrintable(error));
    CapturedOutput out, err;
    // A folder that parses but cannot be searched is a run failure, status 1, found before
    // anything is written to stdout.
    QCOMPARE(RunScanCommand(*o, out.stream(), err.stream(), false), 1);
    QCOMPARE(err.text(), message);
    QVERIFY2(out.text().isEmpty(), qPrintable(out.text())); // no header row: no run
}

// Each path that cannot be read is told on stderr as it happens; the final line counts them.
void TestScanCommand::unreadablePathsOnStderr() {
    // When UnreadableFile cannot set up a file that reading fails on, the test is skipped with the
    // reason it gives.
    UnreadableFile unreadable;
    if (!unreadable.ready())
        QSKIP(qPrintable(unreadable.why()));
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    // locked.ged is a symlink to the unreadable file, so the walk meets it as an ordinary .ged
    // entry and fails to read it. The run still returns 0 and finds the 1 readable file.
    QVERIFY(QFile::link(unreadable.path(), tree.path("locked.ged")));
    QString error;
    const auto o = ParseScanOptions({tree.root()}, error);
    CapturedOutput out, err;
    QCOMPARE(RunScanCommand(*o, out.stream(), err.stream(), false), 0);
    // The per-path line carries the program name and the full path and comes first. The final line
    // then gains an em-dash clause with the count of paths that could not be read.
    QCOMPARE(err.text(),
             QStringLiteral("quendal-scan: %1locked.ged: Permission denied\n"
                            "Search ended (1 file found in 1 folder) \u2014 1 folder or "
                            "file could not be read\n")
                 .arg(tree.root()));
}

// In CSV a field holding a comma or a quote is wrapped in quotes, with each inner quote doubled:
// a,"b".ged becomes "a,""b"".ged", followed by the next field's comma.
void TestScanCommand::csvQuoting() {
    FixtureTree tree;
    tree.write("a,\"b\".ged", Ged55());
    QString error;
    const auto o = ParseScanOptions({"--csv", tree.root()}, error);
    CapturedOutput out, err;
    RunScanCommand(*o, out.stream(), err.stream(), false);
    QVERIFY2(out.text().contains(QLatin1String("\"a,\"\"b\"\".ged\",")), qPrintable(out.text()));
}

// With one file, the whole trimmed --json output parses as one object. The raw fields must be JSON
// numbers, not strings: SizeRaw equals the byte count, and LogFileDateRaw is 0 for this file.
// DateModifiedRaw is only checked against a lower bound.
void TestScanCommand::jsonRawNumbers() {
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    QString error;
    const auto o = ParseScanOptions({"--json", tree.root()}, error);
    CapturedOutput out, err;
    RunScanCommand(*o, out.stream(), err.stream(), false);
    const QJsonObject row = QJsonDocument::fromJson(out.bytes().trimmed()).object();
    QCOMPARE(row.value("Name").toString(), QStringLiteral("a.ged"));
    QVERIFY(row.value("SizeRaw").isDouble());
    QCOMPARE(row.value("SizeRaw").toDouble(), double(Ged55().size()));
    QVERIFY(row.value("DateModifiedRaw").toDouble() > 40000);
    QCOMPARE(row.value("LogFileDateRaw").toDouble(), 0.0);
    // The thirteen fields and the two ISO dates; no bytes keys for a UTF-8 name.
    QCOMPARE(row.size(), 15);
}

namespace {
// Enough rows that the output cannot all sit in one buffer.
void WriteManyFiles(const FixtureTree& tree, int count) {
    // Zero-padded to four digits: a count of 400 makes f0000.ged to f0399.ged.
    for (int i = 0; i < count; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i, 4, 10, QLatin1Char('0')), Ged55());
}

// A clock that makes every progress report due.
FolderWalk::Clock EveryReportDue() {
    // The counter lives in the lambda and starts at zero for each clock made. Calls return 1000,
    // 2000, 3000 and so on, so every check sees 1000 more than the last.
    return [now = qint64(0)]() mutable { return now += 1000; };
}
} // namespace

// Rows go to a FullDevice wrapped in a CliStream. The run must return ExitStatus::Failed and name
// the write error on stderr. It must end with a cancelled line whose count falls short of all 400
// files.
void TestScanCommand::writeErrorStopsTheRun() {
    FixtureTree tree;
    WriteManyFiles(tree, 400);
    QString error;
    const auto o = ParseScanOptions({tree.root()}, error);
    QVERIFY2(o, qPrintable(error));
    FullDevice full(100);
    CliStream out(full, false);
    CapturedOutput err;
    QCOMPARE(RunScanCommand(*o, out, err.stream(), false), ExitStatus::Failed);
    const QString said = err.text();
    QVERIFY2(said.contains(QLatin1String("No space left on device")), qPrintable(said));
    QVERIFY2(said.contains(QLatin1String("Search cancelled (")), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("400 files")), qPrintable(said));
}

// The run is expected to store its own stop flag into target and to reset target to null before it
// returns. The clock sets that flag on its fifth call. The run must then end Interrupted, print a
// cancelled line, end stdout with a newline and stop short of 50 rows. Every line written must be
// a complete JSON object.
void TestScanCommand::stopRequestEndsWithCompleteRows() {
    FixtureTree tree;
    WriteManyFiles(tree, 50);
    QString error;
    const auto o = ParseScanOptions({"--json", tree.root()}, error);
    QVERIFY2(o, qPrintable(error));
    std::atomic<std::atomic<bool>*> target{nullptr};
    int reports = 0;
    // Asks for the stop at the fifth progress report, as a signal handler would.
    FolderWalk::Clock clock = [&]() -> qint64 {
        // The flag is only set if the run has already published one; a null target means no stop
        // is requested.
        if (++reports == 5)
            if (std::atomic<bool>* stop = target.load())
                stop->store(true);
        // Rising by 1000 per call makes every report due, as EveryReportDue does.
        return reports * 1000;
    };
    CapturedOutput out, err;
    QCOMPARE(RunScanCommand(*o, out.stream(), err.stream(), false, &target, clock),
             ExitStatus::Interrupted);
    QVERIFY2(target.load() == nullptr, "the stop target outlives the run");
    QVERIFY2(err.text().startsWith(QLatin1String("Search cancelled (")), qPrintable(err.text()));
    const QByteArray bytes = out.bytes();
    QVERIFY2(bytes.endsWith('\n'), bytes.right(80).constData());
    // chopped(1) drops the final newline so split yields no empty last entry; each remaining entry
    // must parse on its own.
    const QList<QByteArray> lines = bytes.chopped(1).split('\n');
    QVERIFY2(lines.size() < 50, qPrintable(QString::number(lines.size())));
    for (const QByteArray& line : lines) {
        QJsonParseError parse;
        QJsonDocument::fromJson(line, &parse);
        QVERIFY2(parse.error == QJsonParseError::NoError, line.constData());
    }
}

// The flag is set and published before RunScanCommand starts. The run must still honour it: with
// files f0000.ged to f0004.ged it ends Interrupted, and f0004.ged never appears.
void TestScanCommand::stopBeforeTheRunCarriesOver() {
    FixtureTree tree;
    WriteManyFiles(tree, 5);
    QString error;
    const auto o = ParseScanOptions({tree.root()}, error);
    QVERIFY2(o, qPrintable(error));
    std::atomic<bool> early{true};
    std::atomic<std::atomic<bool>*> target{&early};
    CapturedOutput out, err;
    QCOMPARE(RunScanCommand(*o, out.stream(), err.stream(), false, &target),
             ExitStatus::Interrupted);
    QVERIFY2(err.text().startsWith(QLatin1String("Search cancelled (")), qPrintable(err.text()));
    QVERIFY2(!out.text().contains(QLatin1String("f0004.ged")), qPrintable(out.text()));
}

// Each format runs the same terminal check.
void TestScanCommand::terminalGetsNoRawControls_data() {
    QTest::addColumn<QStringList>("format");
    QTest::newRow("tsv") << QStringList{"--tsv"};
    QTest::newRow("csv") << QStringList{"--csv"};
    QTest::newRow("json") << QStringList{"--json"};
    QTest::newRow("print0") << QStringList{"-0"};
}

// Both the file name and the SOUR line of the file carry control bytes. Every byte then written to
// stdout or stderr is scanned. A C0 control other than newline, NUL or tab fails, and so does DEL,
// and so does 0xC2 followed by a byte up to 0x9F, the UTF-8 form of U+0080 to U+009F.
void TestScanCommand::terminalGetsNoRawControls() {
    QFETCH(QStringList, format);
    FixtureTree tree;
    const QString name = QStringLiteral("x\x1b]0;owned\a\x1b[2J") + QChar(0x9B) + "\x7f.ged";
    tree.write(name, "0 HEAD\r\n1 SOUR \x1b[31mRED\r\n1 GEDC\r\n2 VERS 5.5\r\n0 TRLR\r\n");
    QString error;
    const auto o = ParseScanOptions(format + QStringList{tree.root()}, error);
    QVERIFY2(o, qPrintable(error));
    CapturedOutput out(true), err(true);
    // The fourth argument is true and the CapturedOutputs are built with true, so output is
    // treated as a terminal. EveryReportDue makes a progress line naming the file reach stderr.
    QCOMPARE(RunScanCommand(*o, out.stream(), err.stream(), true, nullptr, EveryReportDue()), 0);
    // The program's own terminal codes: the carriage return and erase-line of the progress line.
    QByteArray said = err.bytes();
    QVERIFY2(said.contains("owned"), "no progress line with the file name was shown");
    // Removing only those two sequences leaves the rest of stderr to the scan, so any control left
    // there came from a file name or contents.
    said.replace("\r", "").replace("\x1b[K", "");
    const QByteArray shown = out.bytes();
    for (const auto& [stream, bytes] : {std::pair{"stdout", shown}, std::pair{"stderr", said}}) {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            // An index check guards the look-ahead, so a 0xC2 as the very last byte is not read
            // past.
            const bool c1 = b == 0xC2 && i + 1 < bytes.size() &&
                            static_cast<unsigned char>(bytes[i + 1]) <= 0x9F;
            // Tabs only part fields: fields never hold a raw one.
            const bool raw = (b < 0x20 && b != '\n' && b != '\0' && b != '\t') || b == 0x7F || c1;
            QVERIFY2(!raw, qPrintable(QStringLiteral("%1: raw control %2 at %3 in %4")
                                          .arg(stream)
                                          .arg(b, 2, 16)
                                          .arg(i)
                                          .arg(QString::fromUtf8(bytes.toPercentEncoding()))));
        }
    }
    // The row must still be present, with its controls made harmless rather than the row being
    // dropped.
    QVERIFY2(shown.contains("owned"), "the row is missing");

    // Off a terminal the format's own escaping applies: TSV keeps the escape character.
    if (format.first() == QLatin1String("--tsv")) {
        // The same parsed options run again with false for both captures and the run flag. Only
        // the TSV row checks this case, and the pipe run's status is not compared.
        CapturedOutput pipe(false), pipeErr(false);
        RunScanCommand(*o, pipe.stream(), pipeErr.stream(), false);
        QVERIFY2(pipe.bytes().contains("\x1b[31mRED"), pipe.bytes().constData());
    }
}

// Builds main around a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestScanCommand)
#include "tst_scancommand.moc"
