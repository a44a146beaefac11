#include "FileErrors.h"
#include "HeaderAnalyzer.h"
#include "HeaderFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(HeaderInfo)

namespace QTest {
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
    void analyzeFile_data() { analyzeWindow_data(); }
    void analyzeFile();
    void quickNoHeaderAgrees_data();
    void quickNoHeaderAgrees();
    void missingFileRaises();
    void folderRaises();
    void unreadableFileRaises();
    void windowBeyond4096IsIgnored();

private:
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
    const QByteArrayView window(bytes.constData(),
                                qMin<qsizetype>(bytes.size(), kHeaderWindowSize));
    QCOMPARE(AnalyzeGedcomHeaderWindow(window, extension), expected);
}

void TestHeaderAnalyzer::analyzeFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, extension);
    QFETCH(HeaderInfo, expected);
    const QString path = m_dir.filePath(QStringLiteral("family") + extension);
    QFile file(path);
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
    QList<std::pair<QString, QByteArray>> windows;
    for (const HeaderFixture& f : HeaderFixtures()) {
        for (qsizetype cut : {0, 1, 2, 3, 5, 6, 7, 11, 12, 13, 14, 20, 4095, 4096})
            if (cut <= f.bytes.size())
                windows.append(
                    {QStringLiteral("%1, first %2").arg(f.name).arg(cut), f.bytes.left(cut)});
        windows.append({QString::fromUtf8(f.name), f.bytes});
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
    QVERIFY(file.setPermissions(QFileDevice::Permissions()));
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        QSKIP("running with privileges that read any file (root): no unreadable file to make");
    QVERIFY_THROWS_EXCEPTION(FileAccessError, AnalyzeGedcomHeader(path));
}

void TestHeaderAnalyzer::windowBeyond4096IsIgnored() {
    // A CHAR line that lies wholly past the window must not count.
    QByteArray bytes = "0 HEAD\r\n1 SOUR XY\r\n2 NOTE ";
    bytes += QByteArray(4200, 'x') + "\r\n1 CHAR ANSEL\r\n0 TRLR\r\n";
    HeaderInfo expected;
    expected.Type = QStringLiteral("GEDCOM 2.1");
    expected.Program = QStringLiteral("XY");
    QCOMPARE(AnalyzeGedcomHeaderWindow(bytes, QStringLiteral(".ged")), expected);
}

QTEST_GUILESS_MAIN(TestHeaderAnalyzer)
#include "tst_headeranalyzer.moc"
