// The table written to a file: the bytes quendal-scan writes for the same rows, in the table's
// own order, and never a half-written file.

#include "FaultyFileCalls.h"
#include "FixtureTree.h"
#include "RawNames.h"
#include "RecordingSink.h"
#include "cli/CommandLine.h"
#include "cli/ScanCommand.h"
#include "platform/NativePath.h"
#include "results/ResultTable.h"
#include "rows/TableExport.h"
#include "rows/TextEscaping.h"
#include "search/SearchRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

namespace {
// The path comes from the QUENDAL_SCAN_PATH macro, which the build sets; sameBytesAsTheScanProgram
// runs that program as a child process.
const QString kProgram = QStringLiteral(QUENDAL_SCAN_PATH);

// Gives an empty array when the file cannot be opened, so a missing output simply compares unequal
// to the expected bytes.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The option is "--" plus the format's table suffix, the same suffix that names the exported file.
QString FormatOption(RowFormat format) {
    return QStringLiteral("--") + TableFormatSuffix(format);
}

// The table of a search, filled as the window fills it.
void FillFromSearch(ResultTable& table, const QStringList& args) {
    QString error;
    // The table is filled from the same argument list the scan program gets, so both sides search
    // with the same criteria; on a parse failure QVERIFY2 records the failure and leaves this
    // helper early with an empty table.
    const std::optional<ScanOptions> options = ParseScanOptions(args, error);
    QVERIFY2(options, qPrintable(error));
    RecordingSink sink;
    SearchRun run(options->criteria, sink);
    run.execute();
    // The rows are copied only after execute returns, in the order the sink received them.
    for (const FoundFile& file : std::as_const(sink.rows))
        table.AddResultRow(file);
}

RowSource RowsOf(const ResultTable& table) {
    // The lambda holds the table by reference, so the table must outlive the returned RowSource.
    return [&table](int row) { return const_cast<ResultTable&>(table).model()->foundFile(row); };
}
} // namespace

class TestTableExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void sameBytesAsTheScanProgram_data();
    void sameBytesAsTheScanProgram();
    void followsTheTableOrder();
    void formatOfName_data();
    void formatOfName();
    void failureLeavesNoHalfFile_data();
    void failureLeavesNoHalfFile();

private:
    // One fixture tree serves every test function: it is built in initTestCase and removed by its
    // bytes in cleanupTestCase.
    QTemporaryDir m_tree;
    // The trailing slash lets names be appended directly and hands the scan program a folder path.
    QString root() const { return m_tree.path() + QLatin1Char('/'); }
};

void TestTableExport::initTestCase() {
    // Set before anything is formatted, so this process and the child process, which inherits the
    // environment, write dates alike.
    qputenv("TZ", "UTC");
    QVERIFY2(m_tree.isValid(), "no temporary folder");
    // Names are built as raw bytes, so the fixture can hold names that are not valid UTF-8.
    const QByteArray r = QFile::encodeName(root());
    const QByteArray ged =
        "0 HEAD\r\n1 SOUR PAF\r\n1 GEDC\r\n2 VERS 5.5\r\n1 CHAR ANSEL\r\n0 TRLR\r\n";
    // Exactly four names end in .ged, and the tests below expect four rows; the .log and .txt
    // files must not add any.
    QVERIFY(WriteRawFile(r + "smith.ged", ged));
    // The comma and quotes in this name make the CSV and JSON writers quote it.
    QVERIFY(WriteRawFile(r + "a, \"quoted\" name.ged", "0 HEAD\n0 TRLR\n"));
    QVERIFY(WriteRawFile(r + "caf\xe9 \xff.ged", ged + ged));
    QVERIFY(MakeRawFolder(r + "sub \xe9"));
    // The tab in the name must be escaped in TSV, and the content starts with a UTF-8 byte order
    // mark.
    QVERIFY(WriteRawFile(r + "sub \xe9/tab\there.ged", "\xef\xbb\xbf"
                                                       "0 HEAD\n"));
    QVERIFY(WriteRawFile(r + "sub \xe9/tab\there.ged.log", "log\n"));
    QVERIFY(WriteRawFile(r + "notes.txt", "not found by the type\n"));
}

void TestTableExport::cleanupTestCase() {
    // Names that are not UTF-8 are beyond QTemporaryDir: remove the tree by its bytes.
    std::error_code ignored;
    // Errors go into ignored and are dropped, so cleanup never fails the run.
    std::filesystem::remove_all(QFile::encodeName(m_tree.path()).toStdString(), ignored);
}

void TestTableExport::sameBytesAsTheScanProgram_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("TSV") << int(RowFormat::Tsv);
    QTest::newRow("CSV") << int(RowFormat::Csv);
    QTest::newRow("JSON") << int(RowFormat::Json);
}

void TestTableExport::sameBytesAsTheScanProgram() {
    QFETCH(int, format);
    const auto rowFormat = RowFormat(format);
    // The "--" ends the options, so root() is always taken as a path.
    const QStringList args = {FormatOption(rowFormat), QStringLiteral("--"), root()};

    QProcess scan;
    scan.start(kProgram, args);
    // A hang fails the test after 60 seconds instead of blocking the run.
    QVERIFY2(scan.waitForFinished(60000), "quendal-scan did not end");
    QCOMPARE(scan.exitCode(), 0);
    const QByteArray expected = scan.readAllStandardOutput();
    // Stops early if the output is empty or too short, before the line-by-line comparison.
    QVERIFY2(expected.count('\n') >= 4, expected.constData());

    ResultTable table;
    FillFromSearch(table, args);
    QCOMPARE(table.rowCount(), 4);
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("table.") + TableFormatSuffix(rowFormat));
    QString problem;
    QVERIFY2(WriteTableFile(SystemFileCalls(), path, rowFormat, table.rowCount(), RowsOf(table),
                            problem),
             qPrintable(problem));
    // Splitting on '\n' keeps an empty last element when the text ends in a newline, so equal line
    // counts also check the final newline.
    const QByteArray written = ReadAll(path);
    const QList<QByteArray> got = written.split('\n');
    const QList<QByteArray> want = expected.split('\n');
    QCOMPARE(got.size(), want.size());
    for (qsizetype i = 0; i < want.size(); ++i)
        QVERIFY2(got[i] == want[i],
                 qPrintable(QStringLiteral("line %1: got %2, expected %3")
                                .arg(i)
                                .arg(QString::fromUtf8(got[i]), QString::fromUtf8(want[i]))));
}

void TestTableExport::followsTheTableOrder() {
    ResultTable table;
    FillFromSearch(table, {QStringLiteral("--"), root()});
    const int name = ColumnIndex(ResultColumn::Name);
    // The first click sorts by name and the second reverses it, so the export must follow an order
    // set by the table rather than by the search.
    table.headerClick(name);
    table.headerClick(name); // descending
    QStringList shown;
    for (int row = 0; row < table.rowCount(); ++row)
        shown << table.cellText(row, ResultColumn::Name);
    // Builds the same bytes in memory, with no file calls.
    const QByteArray bytes = TableFileBytes(RowFormat::Tsv, table.rowCount(), RowsOf(table));
    QList<QByteArray> lines = bytes.split('\n');
    // The header from RowFormatHeader ends in a newline, which split has already removed; the last
    // element is the empty piece after the final newline.
    QCOMPARE(lines.takeFirst(), RowFormatHeader(RowFormat::Tsv).chopped(1));
    QCOMPARE(lines.takeLast(), QByteArray());
    QCOMPARE(lines.size(), shown.size());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // The name is the first TSV field; unescaping it lets escaped characters compare equal to
        // the cell text.
        const QString first = UnescapeTsvField(QString::fromUtf8(lines[i].split('\t').first()));
        QVERIFY2(
            first == shown[i],
            qPrintable(QStringLiteral("row %1: written %2, shown %3").arg(i).arg(first, shown[i])));
    }
}

void TestTableExport::formatOfName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format"); // -1: none
    QTest::newRow("csv") << "t.csv" << int(RowFormat::Csv);
    QTest::newRow("upper-case TSV") << "T.TSV" << int(RowFormat::Tsv);
    // The dots in the folder part must not decide the format; only the last suffix does, in any
    // case.
    QTest::newRow("json") << "/a/b.c/t.json" << int(RowFormat::Json);
    QTest::newRow("no suffix") << "table" << -1;
    QTest::newRow("other suffix") << "table.txt" << -1;
    QTest::newRow("suffix without dot") << "tablecsv" << -1;
}

void TestTableExport::formatOfName() {
    QFETCH(QString, name);
    QFETCH(int, format);
    const std::optional<RowFormat> got = TableFormatOfName(name);
    // An absent result is mapped to -1 to match the data column.
    QCOMPARE(got ? int(*got) : -1, format);
}

void TestTableExport::failureLeavesNoHalfFile_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("error");
    QTest::newRow("cannot create") << int(FileCall::CreateExclusive) << EACCES;
    QTest::newRow("disk full while writing") << int(FileCall::Write) << ENOSPC;
    // Error 0 on Write is a write that accepts no bytes, and it must still count as a failure.
    QTest::newRow("write takes nothing") << int(FileCall::Write) << 0;
    QTest::newRow("sync fails") << int(FileCall::Sync) << EIO;
    QTest::newRow("close fails") << int(FileCall::Close) << EIO;
    QTest::newRow("rename fails") << int(FileCall::Rename) << EXDEV;
}

void TestTableExport::failureLeavesNoHalfFile() {
    QFETCH(int, call);
    QFETCH(int, error);
    ResultTable table;
    FillFromSearch(table, {QStringLiteral("--"), root()});
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("table.csv"));
    // Whichever call fails, this earlier content must be left byte for byte.
    const QByteArray before = "an earlier table\n";
    QVERIFY(WriteRawFile(QFile::encodeName(path), before));
    FaultyFileCalls calls;
    calls.limitWrites(16); // many writes, so that a later one fails mid-file
    // Write fails on its third call, after some bytes are already out; every other call fails the
    // first time it is made.
    calls.failOn(FileCall(call), error, call == int(FileCall::Write) ? 3 : 1);
    QString problem;
    QVERIFY2(!WriteTableFile(calls, path, RowFormat::Csv, table.rowCount(), RowsOf(table), problem),
             "a failed write reported success");
    // The message is the quoted path, a colon and a space, then the reason.
    QVERIFY2(problem.startsWith(QStringLiteral("cannot write \"") + path + QStringLiteral("\": ")),
             qPrintable(problem));
    QCOMPARE(ReadAll(path), before);
    // Hidden files are listed too, so any file left behind by the failed export shows up here.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("table.csv")});
}

QTEST_GUILESS_MAIN(TestTableExport)
#include "tst_tableexport.moc"
