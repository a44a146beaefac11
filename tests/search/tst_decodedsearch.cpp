// The content search that decodes each file as its bytes are detected: found where the bytes
// say the text is there, in any of the encodings GEDCOM files come in, composed or not; and,
// with the option off, exactly the search by byte-order mark.

#include "FixtureTree.h"
#include "RecordingSink.h"
#include "ZipFixtures.h"
#include "search/SearchRun.h"
#include "search/WholeText.h"

#include <QStringEncoder>
#include <QTest>

namespace {
// The precomposed spelling, one code point for the umlaut letter; the rows below set it against
// files and needles that spell the same letter as a base letter plus a combining mark.
const QString kMueller = QStringLiteral("M\u00FCller");

// No WriteBom flag is given, so the bytes carry no byte-order mark; rows that want one prepend it
// themselves.
QByteArray Utf16(const QString& text, QStringConverter::Encoding encoding) {
    QStringEncoder encoder(encoding, QStringEncoder::Flag::Stateless);
    return encoder.encode(text);
}

// Builds a minimal GEDCOM file as raw bytes so the name can hold bytes of any 8-bit encoding;
// charLine goes in as given, so it must end in CRLF or be empty for a file that declares no
// character set.
QByteArray Gedcom(const QByteArray& charLine, const QByteArray& name) {
    return "0 HEAD\r\n1 SOUR Quill\r\n" + charLine + "0 @I1@ INDI\r\n1 NAME Anna /" + name +
           "/\r\n0 TRLR\r\n";
}

QString GedcomText(const QString& charLine, const QString& name) {
    return QStringLiteral("0 HEAD\r\n1 SOUR Quill\r\n") + charLine +
           QStringLiteral("0 @I1@ INDI\r\n1 NAME Anna /") + name +
           QStringLiteral("/\r\n0 TRLR\r\n");
}

// Runs one complete search over the tree and answers whether any row was reported; the clock
// lambda adds 1000 on every call, so each reading is later than the last. Skipped paths only raise
// a warning, so an unread file shows up as a plain false with its path in the log.
bool Found(const FixtureTree& tree, const QString& type, const QString& text, bool decode,
           bool matchCase = false, bool wholeWord = false) {
    SearchCriteria criteria;
    criteria.TypeText = type;
    criteria.LookIn = tree.root();
    criteria.ContainingText = text;
    criteria.DecodeAsDetected = decode;
    criteria.MatchCase = matchCase;
    criteria.WholeWord = wholeWord;
    RecordingSink sink;
    qint64 now = 0;
    SearchRun run(criteria, sink, [&] { return now += 1000; });
    run.execute();
    if (!sink.skippedPaths.isEmpty())
        qWarning("skipped: %s", qPrintable(sink.skippedPaths.join(QLatin1Char(','))));
    return !sink.rows.isEmpty();
}
} // namespace

class TestDecodedSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodings_data();
    void encodings();
    void insideAnArchive();
    void readLimitHolds();
    void logFileStillNeedsItsMark();
};

// Each row is searched twice: foundDecoded is the answer with DecodeAsDetected on, foundByMark
// with it off. The rows show the off path still finding an unmarked file whose bytes hold the
// needle one byte per letter (Windows-1252, ASCII), but not unmarked UTF-8 or UTF-16.
void TestDecodedSearch::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("foundDecoded");
    QTest::addColumn<bool>("foundByMark"); // the option off: today's search

    const QByteArray utf8 = GedcomText(QStringLiteral("1 CHAR UTF-8\r\n"), kMueller).toUtf8();
    const QString decomposed = QStringLiteral("Mu\u0308ller");
    QTest::newRow("UTF-8 without mark") << utf8 << kMueller << false << false << true << false;
    QTest::newRow("UTF-8 with mark")
        << "\xEF\xBB\xBF" + utf8 << kMueller << false << false << true << true;
    // The file spells the letter as base plus combining mark, so only a search that compares
    // composed forms finds the composed needle; the mark-only search misses it even with the mark
    // present.
    QTest::newRow("UTF-8 decomposed in the file")
        << "\xEF\xBB\xBF" + GedcomText(QStringLiteral("1 CHAR UTF-8\r\n"), decomposed).toUtf8()
        << kMueller << false << false << true << false;
    QTest::newRow("decomposed search text")
        << "\xEF\xBB\xBF" + utf8 << decomposed << false << false << true << false;
    QTest::newRow("ANSEL declared")
        << Gedcom("1 CHAR ANSEL\r\n", "M\xE8uller") << kMueller << false << false << true << false;
    // With no CHAR line the ANSEL name is still found, so detection reads the bytes themselves and
    // not only the declaration.
    QTest::newRow("ANSEL undeclared")
        << Gedcom("", "M\xE8uller") << kMueller << false << false << true << false;
    // The literal is split because an e written straight after \xCF would be read as a further hex
    // digit of the escape.
    QTest::newRow("ANSEL eszett") << Gedcom("1 CHAR ANSEL\r\n", "Stra\xCF"
                                                                "e")
                                  << QStringLiteral("Stra\u00DFe") << false << false << true
                                  << false;
    // The ANSEL rows' bytes under an ANSI declaration: the declaration decides, the bytes are read
    // as 8-bit text, and neither search finds the name.
    QTest::newRow("ANSEL-shaped bytes declared ANSI are 8-bit")
        << Gedcom("1 CHAR ANSI\r\n", "M\xE8uller") << kMueller << false << false << false << false;
    QTest::newRow("Windows-1252") << Gedcom("1 CHAR ANSI\r\n", "M\xFCller") << kMueller << false
                                  << false << true << true;
    QTest::newRow("UTF-16 LE without mark")
        << Utf16(GedcomText({}, kMueller), QStringConverter::Utf16LE) << kMueller << false << false
        << true << false;
    QTest::newRow("UTF-16 BE without mark")
        << Utf16(GedcomText({}, kMueller), QStringConverter::Utf16BE) << kMueller << false << false
        << true << false;
    QTest::newRow("UTF-16 LE with mark")
        << "\xFF\xFE" + Utf16(GedcomText({}, kMueller), QStringConverter::Utf16LE) << kMueller
        << false << false << true << true;
    // Case folding covers the non-ASCII letter, so the upper-case needle matches when case is
    // ignored and fails under MatchCase.
    QTest::newRow("case ignored") << utf8 << QStringLiteral("M\u00DCLLER") << false << false << true
                                  << false;
    QTest::newRow("match case") << utf8 << QStringLiteral("M\u00DCLLER") << true << false << false
                                << false;
    QTest::newRow("whole word") << GedcomText({}, QStringLiteral("M\u00FCllers")).toUtf8()
                                << kMueller << false << true << false << false;
    // The needle starts mid-word, right after M, so it is no whole word even though its first
    // letter is the composed one.
    QTest::newRow("whole word, the composed letter is a letter")
        << GedcomText({}, QStringLiteral("xM\u00FCller")).toUtf8() << QStringLiteral("\u00FCller")
        << false << true << false << false;
    QTest::newRow("ASCII text, ASCII needle")
        << Gedcom("", "Jones") << QStringLiteral("jones") << false << true << true << true;
}

void TestDecodedSearch::encodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(bool, foundDecoded);
    QFETCH(bool, foundByMark);
    FixtureTree tree;
    tree.write("family.ged", bytes);
    const QString type = QStringLiteral("GEDCOM Files (*.ged)");
    QCOMPARE(Found(tree, type, needle, true, matchCase, wholeWord), foundDecoded);
    QCOMPARE(Found(tree, type, needle, false, matchCase, wholeWord), foundByMark);
}

// The ANSEL file sits deflated inside a GEDZIP archive: the decoded search must reach and decode
// the entry, while the mark-only search, with no mark to go by, finds nothing.
void TestDecodedSearch::insideAnArchive() {
    FixtureTree tree;
    WriteGedzip(tree.path("family.gdz"), ZipKind::Deflated,
                Gedcom("1 CHAR ANSEL\r\n", "M\xE8uller"));
    const QString type = QStringLiteral("GEDZIP Files (*.gdz)");
    QVERIFY2(Found(tree, type, kMueller, true), "not found decoded");
    QVERIFY2(!Found(tree, type, kMueller, false), "found by mark alone");
}

// Header and early text, then kWholeTextReadLimit blanks, then the name: the name starts beyond
// that many bytes from the file's start, while early lies within them.
void TestDecodedSearch::readLimitHolds() {
    QByteArray bytes = GedcomText({}, QStringLiteral("early")).toUtf8();
    bytes += QByteArray(kWholeTextReadLimit, ' ');
    bytes += kMueller.toUtf8();
    FixtureTree tree;
    tree.write("big.ged", bytes);
    bytes.clear();
    const QString type = QStringLiteral("GEDCOM Files (*.ged)");
    QVERIFY2(Found(tree, type, QStringLiteral("early"), true), "text within the limit not found");
    QVERIFY2(!Found(tree, type, kMueller, true), "text past the limit found");
}

void TestDecodedSearch::logFileStillNeedsItsMark() {
    FixtureTree tree;
    tree.write("smith.ged", Gedcom("", "Smith"));
    tree.write("smith.ged.log", QStringLiteral("Torvex version 3\r\nM\u00FCller\r\n").toUtf8());
    tree.write("jones.ged", Gedcom("", "Jones"));
    tree.write("jones.ged.log", QStringLiteral("Other program\r\nM\u00FCller\r\n").toUtf8());
    SearchCriteria criteria;
    criteria.TypeText = QStringLiteral("GEDCOM Files (*.ged)");
    criteria.LookIn = tree.root();
    criteria.ContainingText = kMueller;
    criteria.DecodeAsDetected = true;
    criteria.InWhat = InWhatChoice::LogFiles;
    RecordingSink sink;
    qint64 now = 0;
    SearchRun run(criteria, sink, [&] { return now += 1000; });
    run.execute();
    QCOMPARE(sink.rows.size(), 1);
    QCOMPARE(sink.rows[0].Name, QStringLiteral("smith.ged"));
}

QTEST_GUILESS_MAIN(TestDecodedSearch)
#include "tst_decodedsearch.moc"
