/*
 * Checks the GEDCOM header analysis in three ways: on a byte window, on a file written to a
 * temporary folder, and through the quick "no header" check, which must never contradict the full
 * analysis. Every fixture from HeaderFixtures feeds both the window test and the file test, so the
 * in-memory path and the on-disk path are held to the same expected HeaderInfo. Further tests
 * cover the error raised for a missing, folder or unreadable path, bytes lying past the window,
 * and where the walk over the header's lines stops.
 */
#include "HeaderFixtures.h"
#include "common/FileErrors.h"
#include "gedcom/HeaderAnalyzer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Registering HeaderInfo lets QTest carry it as a data column and hand it back through QFETCH.
Q_DECLARE_METATYPE(HeaderInfo)

namespace QTest {
// QCOMPARE prints both sides through this specialization when they differ. qstrdup gives QTest a
// heap copy that it frees itself, because the QString's buffer is gone once the function returns.
template <> inline char* toString(const HeaderInfo& info) {
    const QString text = QStringLiteral("Type=[%1] BOM=[%2] Program=[%3] Dest=[%4] Char=[%5]")
                             .arg(info.Type, info.BOM, info.Program, info.Dest, info.Char);
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

class TestHeaderAnalyzer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void analyzeWindow_data();
    void analyzeWindow();
    // Uses the same rows as the window test, so a file and its first window must give equal
    // results.
    void analyzeFile_data() { analyzeWindow_data(); }
    void analyzeFile();
    void quickNoHeaderAgrees_data();
    void quickNoHeaderAgrees();
    void missingFileRaises();
    void folderRaises();
    void unreadableFileRaises();
    void windowBeyond4096IsIgnored();
    void walkEndsAtFirstLevelZeroLine_data();
    void walkEndsAtFirstLevelZeroLine();

private:
    // A single folder serves the whole object: each analyzeFile row writes "family" plus its
    // extension into it and may replace the file of an earlier row.
    QTemporaryDir m_dir;
};

void TestHeaderAnalyzer::analyzeWindow_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<HeaderInfo>("expected");
    for (const HeaderFixture& f : HeaderFixtures())
        QTest::newRow(f.name) << f.bytes << f.extension << f.expected;
}

void TestHeaderAnalyzer::analyzeWindow() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(HeaderInfo, expected);
    // Clamps the view to at most kHeaderWindowSize bytes, so fixtures longer than the window are
    // cut here, not inside the function.
    const QByteArrayView window(bytes.constData(),
                                qMin<qsizetype>(bytes.size(), kHeaderWindowSize));
    QCOMPARE(AnalyzeGedcomHeaderWindow(window, extension), expected);
}

void TestHeaderAnalyzer::analyzeFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(HeaderInfo, expected);
    // The extension goes into the file name because AnalyzeGedcomHeader takes only a path, while
    // the window variant gets the extension as a separate argument.
    const QString path = m_dir.filePath(QStringLiteral("family") + extension);
    QFile file(path);
    // Truncate stops a short fixture from keeping the tail of a longer one that an earlier row
    // wrote to the same name.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QCOMPARE(AnalyzeGedcomHeader(path), expected);
}

// The check on bytes may only say "no header" where the full analysis finds nothing; tried on
// every fixture, cut at many lengths and with the byte after "0 HEAD" changed, as .ged and not.
void TestHeaderAnalyzer::quickNoHeaderAgrees_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("mustSayNone"); // a window plainly without any header
    // Pairs of row name and bytes. Every window derived here only has to agree with the analysis;
    // none of them is required to be judged empty.
    QList<std::pair<QString, QByteArray>> windows;
    for (const HeaderFixture& f : HeaderFixtures()) {
        // Cuts of 5, 6 and 7 sit around the six bytes of "0 HEAD", and 4095 and 4096 sit around
        // the window edge. A cut longer than the fixture is skipped, since left() would only
        // repeat the whole fixture.
        for (qsizetype cut : {0, 1, 2, 3, 5, 6, 7, 11, 12, 13, 14, 20, 4095, 4096})
            if (cut <= f.bytes.size())
                windows.append(
                    {QStringLiteral("%1, first %2").arg(f.name).arg(cut), f.bytes.left(cut)});
        windows.append({QString::fromUtf8(f.name), f.bytes});
        // head + 6 is the byte right after "0 HEAD". Setting it to a letter, NUL, 'E' or CR yields
        // lines such as "0 HEADE" that the quick check may reject only if the analysis also finds
        // nothing there.
        const qsizetype head = f.bytes.indexOf("0 HEAD");
        if (head >= 0 && head + 6 < f.bytes.size())
            for (char after : {'X', '\0', 'E', '\r'}) {
                QByteArray changed = f.bytes;
                changed[head + 6] = after;
                windows.append(
                    {QStringLiteral("%1, 0 HEAD then %2").arg(f.name).arg(int(after)), changed});
            }
    }
    for (const auto& [name, bytes] : windows)
        QTest::newRow(qPrintable(name)) << bytes << false;
    // These three rows must be judged empty. "0 HEA" shows that a cut prefix of "0 HEAD" still
    // counts as no header.
    QTest::newRow("plain text") << QByteArray("plain words\r\n") << true;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("0 HEA cut") << QByteArray("0 HEA") << true;
}

void TestHeaderAnalyzer::quickNoHeaderAgrees() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, mustSayNone);
    const QByteArrayView window(bytes.constData(),
                                qMin<qsizetype>(bytes.size(), kHeaderWindowSize));
    for (const QString& extension :
         {QStringLiteral(".ged"), QStringLiteral(".GeD"), QString(), QStringLiteral(".txt")}) {
        const bool dotGed = extension.compare(QLatin1String(".ged"), Qt::CaseInsensitive) == 0;
        const bool none = WindowHoldsNoHeader(window, dotGed);
        // A "none" answer must match an empty HeaderInfo for every extension. A false answer fails
        // only in rows that set mustSayNone.
        if (none)
            QVERIFY2(AnalyzeGedcomHeaderWindow(window, extension) == HeaderInfo(),
                     qPrintable(QStringLiteral("said no header, yet the analysis found one (%1)")
                                    .arg(extension)));
        if (mustSayNone)
            QVERIFY2(none, qPrintable(QStringLiteral("missed a plain window (%1)").arg(extension)));
    }
}

void TestHeaderAnalyzer::missingFileRaises() {
    QVERIFY_THROWS_EXCEPTION(FileAccessError, AnalyzeGedcomHeader(m_dir.filePath("none.ged")));
}

void TestHeaderAnalyzer::folderRaises() {
    QVERIFY_THROWS_EXCEPTION(FileAccessError, AnalyzeGedcomHeader(m_dir.path()));
}

void TestHeaderAnalyzer::unreadableFileRaises() {
    const QString path = m_dir.filePath(QStringLiteral("locked.ged"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0 HEAD\r\n");
    file.close();
    // Every permission bit is cleared, but a privileged process can still read the file, so the
    // probe below decides whether the test can mean anything.
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with privileges that read any file (root): no unreadable file to make");
    QVERIFY_THROWS_EXCEPTION(FileAccessError, AnalyzeGedcomHeader(path));
}

void TestHeaderAnalyzer::windowBeyond4096IsIgnored() {
    // A CHAR line that lies wholly past the window must not count.
    QByteArray bytes = "0 HEAD\r\n1 SOUR XY\r\n2 NOTE ";
    // 4200 'x' bytes inside the NOTE value push the CHAR line past the window. The whole array is
    // passed without a clamp, so the function itself must stop looking, and only Type and Program
    // remain.
    bytes += QByteArray(4200, 'x') + "\r\n1 CHAR ANSEL\r\n0 TRLR\r\n";
    HeaderInfo expected;
    expected.Type = QStringLiteral("GEDCOM 2.1");
    expected.Program = QStringLiteral("XY");
    QCOMPARE(AnalyzeGedcomHeaderWindow(bytes, QStringLiteral(".ged")), expected);
}

// The header's lines end at the first line of level 0 after the first line, whatever comes after
// it in the window, and only there: spaces before the level, a level of two digits, line ends of
// every kind.
void TestHeaderAnalyzer::walkEndsAtFirstLevelZeroLine_data() {
    // "---" is the value the rows expect for Char or Dest when that line is not among the header's
    // lines.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("charSet");
    QTest::addColumn<QString>("dest");
    // tail places CHAR UTF-8 and DEST LATE after the header's end, so a row reporting UTF-8 or
    // LATE shows that the walk went too far.
    const QByteArray tail = "1 CHAR UTF-8\r\n1 DEST LATE\r\n0 TRLR\r\n";
    QTest::newRow("level 0 then more header lines")
        << "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n" + tail << "ANSI"
        << "---";
    QTest::newRow("spaces before level 0")
        << "0 HEAD\r\n1 CHAR ANSI\r\n   0 @I1@ INDI\r\n" + tail << "ANSI"
        << "---";
    // " 10" does not count as level 0, so the walk goes on, picks up DEST HERE, and stops at "0
    // TRLR".
    QTest::newRow("level 10 is not level 0")
        << "0 HEAD\r\n1 CHAR ANSI\r\n 10 NOTE x\r\n1 DEST HERE\r\n0 TRLR\r\n" + tail << "ANSI"
        << "HERE";
    // "01" counts as level 0 and ends the header at once, so neither line in the tail is seen.
    QTest::newRow("level 01 is level 0")
        << "0 HEAD\r\n1 CHAR ANSI\r\n01 NOTE x\r\n" + tail << "ANSI"
        << "---";
    QTest::newRow("LF only") << "0 HEAD\n1 CHAR ANSI\n0 TRLR\n" + tail << "ANSI"
                             << "---";
    // With only CR, or with LF followed by CR, the lines must still split so that DEST ONE is
    // found before "0 TRLR".
    QTest::newRow("CR only") << "0 HEAD\r1 DEST ONE\r0 TRLR\r" + tail << "---"
                             << "ONE";
    QTest::newRow("LF CR") << "0 HEAD\n\r1 DEST ONE\n\r0 TRLR\n\r" + tail << "---"
                           << "ONE";
    // A "0" inside a value, or forming the whole value, does not end the header: Char becomes "0"
    // and Dest becomes "A 0 B".
    QTest::newRow("zero inside a value")
        << "0 HEAD\r\n1 DEST A 0 B\r\n1 CHAR 0\r\n0 TRLR\r\n" + tail << "0"
        << "A 0 B";
    // The header ends right after "0 HEAD", so both fields stay "---".
    QTest::newRow("level 0 as the second line") << "0 HEAD\r\n0 @I1@ INDI\r\n" + tail << "---"
                                                << "---";
    // "0 TR" has no line end, yet it still counts as the level 0 line that ends the header, so the
    // CHAR and DEST lines before it are reported.
    QTest::newRow("level 0 line last, cut by the window")
        << QByteArray("0 HEAD\r\n1 CHAR ANSI\r\n1 DEST X\r\n0 TR") << "ANSI"
        << "X";
    // With no closing level 0 line, DEST X is not reported even though it ends in CRLF, while CHAR
    // ANSI before it is.
    QTest::newRow("no level 0 line: the last line is not examined")
        << QByteArray("0 HEAD\r\n1 CHAR ANSI\r\n1 DEST X\r\n") << "ANSI"
        << "---";
}

void TestHeaderAnalyzer::walkEndsAtFirstLevelZeroLine() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, charSet);
    QFETCH(QString, dest);
    // Each row runs with and without the UTF-8 mark in front, and with and without .ged. All four
    // runs must give the same Char and Dest.
    for (const QByteArray& mark : {QByteArray(), QByteArray("\xEF\xBB\xBF")}) {
        for (const QString& extension : {QString(), QStringLiteral(".ged")}) {
            const HeaderInfo info = AnalyzeGedcomHeaderWindow(mark + bytes, extension);
            const QString where = extension + (mark.isEmpty() ? " no mark" : " UTF-8 mark");
            QVERIFY2(info.Char == charSet,
                     qPrintable(where + QStringLiteral(" Char: ") + info.Char));
            QVERIFY2(info.Dest == dest, qPrintable(where + QStringLiteral(" Dest: ") + info.Dest));
        }
    }
}

QTEST_GUILESS_MAIN(TestHeaderAnalyzer)
#include "tst_headeranalyzer.moc"
