/*
 * Runs RunHeaderCommand on GEDCOM files and GEDZIP archives made in temporary directories, and
 * checks the tab-separated line of six fields it prints for each file on the output stream. Errors
 * go to a separate error stream. The cases check that an unopenable file gives one error line and
 * exit code 1 while the readable file is still printed, and that a failed write also gives 1. They
 * also check that tabs, backslashes, stray bytes and escape characters in names or values come out
 * as TSV fields that unescape back to the original bytes.
 */
#include "CliTestStreams.h"
#include "HeaderFixtures.h"
#include "RawNames.h"
#include "ZipFixtures.h"
#include "cli/HeaderCommand.h"
#include "platform/NativePath.h"
#include "rows/TextEscaping.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestHeaderCommand : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void markLessUtf16File();
    void unopenableFileReportedAndOthersPrinted();
    void gedzipArchives();
    void valuesEscapedAsTsv_data();
    void valuesEscapedAsTsv();
    void writeErrorFails();
};

void TestHeaderCommand::markLessUtf16File() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("le.ged"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The header is written as UTF-16 with CRLF line ends and, as the expected BOM column shows,
    // no byte order mark. The command must still name the encoding and read VERS 5.5 and CHAR
    // UNICODE through it.
    file.write(Utf16Bytes(
        CrLfLines(Split("0 HEAD / 1 GEDC / 2 VERS 5.5 / 1 CHAR UNICODE / 0 TRLR")), true));
    file.close();
    CapturedOutput out, err;
    QCOMPARE(RunHeaderCommand({path}, out.stream(), err.stream()), 0);
    QCOMPARE(out.text(),
             path + "\tGEDCOM 5.5\tNo BOM (file is UTF-16, little-endian)\t---\t---\tUNICODE\n");
    QVERIFY2(err.text().isEmpty(), qPrintable(err.text()));
}

void TestHeaderCommand::unopenableFileReportedAndOthersPrinted() {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.ged"));
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0 HEAD\r\n1 SOUR XY\r\n0 TRLR\r\n");
    file.close();
    const QString missing = dir.filePath(QStringLiteral("missing.ged"));
    CapturedOutput out, err;
    // The missing file is listed first, so this shows the command goes on after a failure: the
    // exit code is 1, yet the good file's row is still printed.
    QCOMPARE(RunHeaderCommand({missing, good}, out.stream(), err.stream()), 1);
    // With no GEDC record, the type column reads GEDCOM 2.1, and the SOUR value XY lands in the
    // fourth field.
    QCOMPARE(out.text(), good + "\tGEDCOM 2.1\t---\tXY\t---\t---\n");
    QVERIFY2(err.text().contains(missing), qPrintable(err.text()));
    // There is exactly one error line, and it names the missing path.
    QCOMPARE(err.text().count(QLatin1Char('\n')), 1);
}

void TestHeaderCommand::gedzipArchives() {
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("family.GDZ"));
    // The upper-case .GDZ extension with a deflated entry still gives a GEDZIP row with the inner
    // header's version. The truncated archive is marked damaged in the type column, with no error
    // text and exit code 0.
    WriteGedzip(sound, ZipKind::Deflated, "0 HEAD\r\n1 GEDC\r\n2 VERS 7.0\r\n0 TRLR\r\n");
    const QString cut = dir.filePath(QStringLiteral("cut.gdz"));
    WriteGedzip(cut, ZipKind::Truncated, "0 HEAD\r\n0 TRLR\r\n");
    CapturedOutput out, err;
    QCOMPARE(RunHeaderCommand({sound, cut}, out.stream(), err.stream()), 0);
    QCOMPARE(out.text(), sound + "\tGEDZIP GEDCOM 7.0\t---\t---\t---\t---\n" + cut +
                             "\tGEDZIP (damaged)\t---\t---\t---\t---\n");
    QVERIFY2(err.text().isEmpty(), qPrintable(err.text()));
}

void TestHeaderCommand::valuesEscapedAsTsv_data() {
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<QByteArray>("source");
    QTest::addColumn<bool>("terminal");
    QTest::newRow("tab in the source") << QByteArray("a.ged") << QByteArray("A\tB") << false;
    QTest::newRow("backslash in the source") << QByteArray("a.ged") << QByteArray("A\\tB") << false;
    QTest::newRow("escape on a terminal") << QByteArray("a.ged") << QByteArray("\x1b[2JX") << true;
    QTest::newRow("tab and stray byte in the name")
        << QByteArray("t\tb\xff.ged") << QByteArray("XY") << false;
    QTest::newRow("line end in the name") << QByteArray("l\nb.ged") << QByteArray("XY") << true;
}

void TestHeaderCommand::valuesEscapedAsTsv() {
    QFETCH(QByteArray, fileName);
    QFETCH(QByteArray, source);
    QFETCH(bool, terminal);
    QTemporaryDir dir;
    // The path is built from bytes, so a name with a tab, a line end or a byte that is not UTF-8
    // reaches the file system unchanged. DecodeNativePath then gives the QString form that the
    // command takes.
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + fileName;
    QVERIFY2(WriteRawFile(path, "0 HEAD\r\n1 SOUR " + source + "\r\n0 TRLR\r\n"), path.constData());
    // With terminal set, both streams act as a terminal. The escape row needs this so that the
    // escape character is spelled out rather than passed through.
    CapturedOutput out(terminal), err(terminal);
    QCOMPARE(RunHeaderCommand({DecodeNativePath(path)}, out.stream(), err.stream()), 0);
    const QByteArray bytes = out.bytes();
    // A single newline shows that line ends in the name were escaped. Six fields after splitting
    // on tabs show the same for tabs.
    QCOMPARE(bytes.count('\n'), 1);
    const QList<QByteArray> fields = bytes.chopped(1).split('\t');
    QCOMPARE(fields.size(), 6);
    // Unescaping field 0 and encoding it back must give the exact bytes of the path. Field 3 must
    // likewise give the source bytes.
    QCOMPARE(EncodeNativePath(UnescapeTsvField(QString::fromUtf8(fields[0]))), path);
    QCOMPARE(UnescapeTsvField(QString::fromUtf8(fields[3])).toUtf8(), source);
    QVERIFY2(!bytes.contains('\x1b'), "a raw escape character reached the output");
}

void TestHeaderCommand::writeErrorFails() {
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("a.ged"));
    QFile file(good);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0 HEAD\r\n1 SOUR XY\r\n0 TRLR\r\n");
    file.close();
    // Output goes to a FullDevice instead of a captured buffer, and the file is listed twice so
    // there is more than one row to write. The command must return 1 and report the failure as No
    // space left on device.
    FullDevice full(0);
    CliStream out(full, false);
    CapturedOutput err;
    QCOMPARE(RunHeaderCommand({good, good}, out, err.stream()), 1);
    QVERIFY2(err.text().contains(QLatin1String("No space left on device")), qPrintable(err.text()));
}

QTEST_GUILESS_MAIN(TestHeaderCommand)
#include "tst_headercommand.moc"
