/*
 * Tests the content side of a search: TextContains with its case and whole-word rules, which
 * characters IsWordCharacter treats as word characters, how ReadWholeText picks an encoding from a
 * byte order mark and where it stops reading, which file ContentTest searches for each InWhat
 * choice, how CompanionLogDate tells a log by its opening text, and FileModifiedOrZero. Most tests
 * write files into a FixtureTree and query them through a DirectoryListing of its root. Each
 * companion-log query runs twice, once asking for the file's status first and once opening it at
 * once as if the listing had said it is a file, and both ways must give the same answer.
 */
#include "FixtureTree.h"
#include "common/FileErrors.h"
#include "search/CompanionLog.h"
#include "search/ContentMatch.h"
#include "search/TextMatch.h"
#include "search/WholeText.h"

#include <QTest>

class TestContentMatch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textContains_data();
    void textContains();
    void wordCharacters_data();
    void wordCharacters();
    void readWholeText_data();
    void readWholeText();
    void readWholeTextStopsAt32MiB();
    void utf8CutAtReadLimitKeepsTheText();
    void readWholeTextMissingRaises();
    void contentTest_data();
    void contentTest();
    void companionLogDate();
    void companionLogThatIsAFolderIsAbsent();
    void companionLogNotTorvexHasNoDate();
    void companionLogByItsMark_data();
    void companionLogByItsMark();
    void fileModifiedOrZero();
};

void TestContentMatch::textContains_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<bool>("found");
    // Both rows share this text, so the whole-word row can pass only through the leading "SMITH",
    // since "Smithson" goes on with letters.
    const QString smiths = QStringLiteral("SMITH and Smithson");
    QTest::newRow("any case") << smiths << "smith" << false << false << true;
    QTest::newRow("whole word through SMITH") << smiths << "smith" << false << true << true;
    QTest::newRow("match case") << smiths << "smith" << true << false << false;
    QTest::newRow("whole word only Smithson") << "Smithson"
                                              << "smith" << false << true << false;
    // A non-word character before the match counts as a word boundary.
    QTest::newRow("leading non-word") << "-smith"
                                      << "smith" << false << true << true;
    QTest::newRow("digit blank word slash") << "1 SMITH/"
                                            << "smith" << false << true << true;
    QTest::newRow("at the very end") << "the smith"
                                     << "smith" << false << true << true;
    // An underscore on either side counts as a boundary, since IsWordCharacter rejects it.
    QTest::newRow("underscore after") << "smith_jones"
                                      << "smith" << false << true << true;
    QTest::newRow("underscore before") << "jones_smith"
                                       << "smith" << false << true << true;
    QTest::newRow("inside a word") << "blacksmith"
                                   << "smith" << false << true << false;
    QTest::newRow("followed by letter") << "smiths"
                                        << "smith" << false << true << false;
    // A needle longer than the text can never match, even without whole word.
    QTest::newRow("longer than text") << "smit"
                                      << "smith" << false << false << false;
    QTest::newRow("empty text") << ""
                                << "a" << false << false << false;
    // The lengths are given so the NULs stay in the string; nothing after the first NUL is
    // searched, while text before it still is.
    QTest::newRow("nul cut") << QString::fromLatin1("0123456789\0smith", 16) << "smith" << false
                             << false << false;
    QTest::newRow("nul first") << QString::fromLatin1("\0smith", 6) << "smith" << false << false
                               << false;
    QTest::newRow("before nul") << QString::fromLatin1("smith\0x", 7) << "smith" << false << false
                                << true;
    QTest::newRow("non-word start only at 0") << "a -x"
                                              << "-x" << false << true << false;
    QTest::newRow("non-word start at 0") << "-x y"
                                         << "-x" << false << true << true;
    // Blanks in the needle are searched as typed, not trimmed.
    QTest::newRow("blanks as typed") << "a smith"
                                     << " smith" << false << false << true;
    QTest::newRow("accented upper")
        << QStringLiteral("M\u00dcLLER") << QStringLiteral("m\u00fcller") << false << false << true;
    // A combining accent straight after the match is a non-word character, so the whole-word test
    // still holds.
    QTest::newRow("combining mark is non-word")
        << QStringLiteral("smith\u0301") << "smith" << false << true << true;
    // The try at offset 0 matches "aa", then meets 'a' where 'b' is needed; the match starts at
    // offset 1, so a failed try must not skip past it.
    QTest::newRow("partial overlap") << "aaab"
                                     << "aab" << true << false << true;
}

void TestContentMatch::textContains() {
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QTEST(TextContains(text, needle, {matchCase, wholeWord}), "found");
}

void TestContentMatch::wordCharacters_data() {
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("word");
    QTest::newRow("letter") << QChar(u'a') << true;
    QTest::newRow("digit") << QChar(u'7') << true;
    // A modifier letter and a CJK character are word characters, while the Roman numeral below
    // shows that among numbers only decimal digits count.
    QTest::newRow("modifier letter") << QChar(u'\u02b0') << true;
    QTest::newRow("cjk") << QChar(u'\u4e2d') << true;
    QTest::newRow("underscore") << QChar(u'_') << false;
    QTest::newRow("blank") << QChar(u' ') << false;
    QTest::newRow("combining") << QChar(u'\u0301') << false;
    // A lone high surrogate is judged as a single QChar and is not a word character.
    QTest::newRow("high surrogate") << QChar(u'\xd83d') << false;
    QTest::newRow("nul") << QChar(u'\0') << false;
    QTest::newRow("roman numeral is no decimal digit") << QChar(u'\u2160') << false;
}

void TestContentMatch::wordCharacters() {
    QFETCH(QChar, c);
    QTEST(IsWordCharacter(c), "word");
}

void TestContentMatch::readWholeText_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<bool>("found");
    QTest::newRow("utf16 bom le") << QByteArray("\xFF\xFEs\0m\0i\0t\0h\0", 12) << "smith" << true;
    // Without a byte order mark, the NUL after "s" ends the searched text: "s" is found, "smith"
    // is not.
    QTest::newRow("utf16 nobom le") << QByteArray("s\0m\0i\0t\0h\0", 10) << "smith" << false;
    QTest::newRow("utf16 nobom le single character") << QByteArray("s\0m\0", 4) << "s" << true;
    QTest::newRow("utf16 bom be") << QByteArray("\xFE\xFF\0s\0m\0i\0t\0h", 12) << "smith" << true;
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBFM\xC3\xBCller smith") << "smith" << true;
    // Ill-formed UTF-8 hides nothing around it.
    QTest::newRow("utf8 bom, cut character after the text")
        << QByteArray("\xEF\xBB\xBFsmith \xC3(") << "smith" << true;
    QTest::newRow("utf8 bom, stray byte before the text")
        << QByteArray("\xEF\xBB\xBF\xFF smith") << "smith" << true;
    QTest::newRow("utf8 bom, broken sequence right before the text")
        << QByteArray("\xEF\xBB\xBF\xE1\x80smith") << "smith" << true;
    QTest::newRow("utf8 bom, latin-1 name")
        << QByteArray("\xEF\xBB\xBFM\xFCller smith") << "ller smith" << true;
    QTest::newRow("1252 no mark") << QByteArray("caf\xE9 smith") << QStringLiteral("caf\u00e9")
                                  << true;
}

void TestContentMatch::readWholeText() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, needle);
    FixtureTree tree;
    const QString path = tree.write(QStringLiteral("f.ged"), bytes);
    QTEST(TextContains(ReadWholeText(path), needle, {}), "found");
}

void TestContentMatch::readWholeTextStopsAt32MiB() {
    FixtureTree tree;
    const QString path = tree.write(QStringLiteral("big.ged"), "start ");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // With no mark, each byte becomes one character, so exactly kWholeTextReadLimit characters
    // come back and the "smith" written at the limit is never read.
    QVERIFY(file.resize(kWholeTextReadLimit)); // sparse: no real 32 MiB written
    QVERIFY(file.seek(kWholeTextReadLimit));
    file.write("smith");
    file.close();
    const QString text = ReadWholeText(path);
    QCOMPARE(text.size(), kWholeTextReadLimit);
    QVERIFY(!text.contains(QStringLiteral("smith")));
}

// A character cut by the 32 MiB read limit becomes one U+FFFD at the end; the text before it is
// found, by ReadWholeText and by the content test.
void TestContentMatch::utf8CutAtReadLimitKeepsTheText() {
    FixtureTree tree;
    const QString path = tree.write(QStringLiteral("big.ged"), "\xEF\xBB\xBF"
                                                               "0 HEAD smith ");
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    // The first byte of the two-byte sequence lands at limit - 1, the last byte read, and its
    // second byte lands just past the limit, so the character is cut.
    QVERIFY(file.seek(kWholeTextReadLimit - 1)); // sparse up to here
    file.write("\xC3\xA9 more");
    file.close();
    const QString text = ReadWholeText(path);
    QVERIFY2(text.startsWith(QStringLiteral("0 HEAD smith ")),
             qPrintable(QStringLiteral("text starts %1").arg(text.left(20))));
    // The cut character becomes exactly one U+FFFD as the final character.
    QCOMPARE(text.back(), QChar(0xFFFD));
    SearchCriteria criteria;
    criteria.ContainingText = QStringLiteral("smith");
    QVERIFY2(ContentTest(criteria, DirectoryListing(tree.root()), QStringLiteral("big.ged")),
             "the content test missed the text before the cut character");
}

void TestContentMatch::readWholeTextMissingRaises() {
    FixtureTree tree;
    // A missing file throws FileAccessError instead of giving empty text.
    QVERIFY_THROWS_EXCEPTION(FileAccessError, ReadWholeText(tree.path("none.ged")));
}

void TestContentMatch::contentTest_data() {
    QTest::addColumn<int>("inWhat");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("log"); // empty: no log file
    QTest::addColumn<bool>("matched");
    const QByteArray torvexWithSmith = "Torvex version 3\r\nsmith\r\n";
    const QByteArray otherLog = "Some log\r\nsmith\r\n";
    QTest::newRow("data: in file") << 0 << QByteArray("smith") << QByteArray() << true;
    QTest::newRow("data: only in log") << 0 << QByteArray("x") << torvexWithSmith << false;
    QTest::newRow("log: in torvex log") << 1 << QByteArray("x") << torvexWithSmith << true;
    // left(18) keeps "Torvex version 3\r\n", 16 characters plus CR and LF, so the log keeps its
    // mark but loses the "smith" line.
    QTest::newRow("log: only in file")
        << 1 << QByteArray("smith") << torvexWithSmith.left(18) << false;
    // A log without the mark is not searched.
    QTest::newRow("log: log not torvex") << 1 << QByteArray("x") << otherLog << false;
    QTest::newRow("log: no log") << 1 << QByteArray("smith") << QByteArray() << false;
    // The line that holds the mark is searched as well.
    QTest::newRow("log: first line searched")
        << 1 << QByteArray("x") << QByteArray("Torvex version smith") << true;
    QTest::newRow("all: in log") << 2 << QByteArray("x") << torvexWithSmith << true;
    QTest::newRow("all: in file") << 2 << QByteArray("smith") << otherLog << true;
    QTest::newRow("all: nowhere") << 2 << QByteArray("x") << otherLog << false;
}

void TestContentMatch::contentTest() {
    QFETCH(int, inWhat);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, log);
    FixtureTree tree;
    tree.write(QStringLiteral("smith.ged"), data);
    // An empty log column means no log file is written at all.
    if (!log.isEmpty())
        tree.write(QStringLiteral("smith.ged.log"), log);
    SearchCriteria criteria;
    criteria.ContainingText = QStringLiteral("smith");
    criteria.InWhat = InWhatChoice(inWhat);
    QTEST(ContentTest(criteria, DirectoryListing(tree.root()), QStringLiteral("smith.ged")),
          "matched");
}

void TestContentMatch::companionLogDate() {
    FixtureTree tree;
    tree.write(QStringLiteral("smith.ged"), Ged55());
    tree.write(QStringLiteral("smith.ged.log"), "Torvex version 2.0\r\n");
    // The 678 milliseconds are set on purpose, so the comparison below proves they survive.
    const QDateTime when(QDate(2020, 1, 2), QTime(13, 4, 5, 678));
    tree.setModified(QStringLiteral("smith.ged.log"), when);
    // Both ways: by a status query first, and opened at once as the listing said it is a file.
    for (const bool listedAsFile : {false, true}) {
        DateTimeTextFormatter texts;
        const auto date = CompanionLogDate(DirectoryListing(tree.root()),
                                           QStringLiteral("smith.ged"), texts, listedAsFile);
        QVERIFY2(date.has_value(), listedAsFile ? "listed as a file" : "status first");
        QCOMPARE(date->value, ToDateTimeValue(when)); // milliseconds kept
        QCOMPARE(date->text, DateTimeText(ToDateTimeValue(when)));
    }
}

void TestContentMatch::companionLogThatIsAFolderIsAbsent() {
    FixtureTree tree;
    tree.write(QStringLiteral("smith.ged"), "smith");
    tree.mkdir(QStringLiteral("smith.ged.log"));
    DateTimeTextFormatter texts;
    for (const bool listedAsFile : {false, true})
        QVERIFY2(!CompanionLogDate(DirectoryListing(tree.root()), QStringLiteral("smith.ged"),
                                   texts, listedAsFile)
                      .has_value(),
                 listedAsFile ? "listed as a file" : "status first");
    SearchCriteria criteria;
    criteria.ContainingText = QStringLiteral("smith");
    criteria.InWhat = InWhatChoice::AllFiles;
    // A folder named like the log does not stop the data file from being searched with AllFiles.
    QVERIFY(ContentTest(criteria, DirectoryListing(tree.root()), QStringLiteral("smith.ged")));
}

void TestContentMatch::companionLogByItsMark_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<bool>("dated");
    QByteArray le("\xFF\xFE"), be("\xFE\xFF");
    for (char c : QByteArray("Torvex version 2.0\r\n"))
        le += c, le += '\0', be += '\0', be += c;
    QTest::newRow("windows-1252") << QByteArray("Torvex version 2.0\r\n") << true;
    QTest::newRow("utf16 le") << le << true;
    QTest::newRow("utf16 be") << be << true;
    QTest::newRow("utf8 mark") << QByteArray("\xEF\xBB\xBFTorvex version") << true;
    // A stray byte before the mark is enough to stop the log being dated, so the mark must come
    // first.
    QTest::newRow("utf8 mark, stray byte first")
        << QByteArray("\xEF\xBB\xBF\xFFTorvex version") << false;
    // The 2 mark bytes plus 27 bytes hold 13 and a half characters, one short of the 14 in "Torvex
    // version".
    QTest::newRow("utf16 le cut short") << le.left(2 + 27) << false;
    QTest::newRow("one character short") << QByteArray("Torvex versio") << false;
    // A log of over 1 MiB is still dated, since the mark sits at its start.
    QTest::newRow("long log") << QByteArray("Torvex version 2.0\r\n") + QByteArray(1 << 20, 'x')
                              << true;
}

// The log's mark is recognised in every encoding, from the first bytes alone.
void TestContentMatch::companionLogByItsMark() {
    QFETCH(QByteArray, log);
    QFETCH(bool, dated);
    FixtureTree tree;
    // Only the log is written, with no smith.ged, so the date depends on the log alone.
    tree.write(QStringLiteral("smith.ged.log"), log);
    DateTimeTextFormatter texts;
    for (const bool listedAsFile : {false, true})
        QVERIFY2(CompanionLogDate(DirectoryListing(tree.root()), QStringLiteral("smith.ged"), texts,
                                  listedAsFile)
                         .has_value() == dated,
                 listedAsFile ? "listed as a file" : "status first");
}

void TestContentMatch::companionLogNotTorvexHasNoDate() {
    FixtureTree tree;
    tree.write(QStringLiteral("smith.ged.log"), "Other version 2.0\r\n");
    DateTimeTextFormatter texts;
    for (const bool listedAsFile : {false, true}) {
        const char* way = listedAsFile ? "listed as a file" : "status first";
        QVERIFY2(!CompanionLogDate(DirectoryListing(tree.root()), QStringLiteral("smith.ged"),
                                   texts, listedAsFile)
                      .has_value(),
                 way);
        // jones.ged has no log at all, and no date comes back.
        QVERIFY2(!CompanionLogDate(DirectoryListing(tree.root()), QStringLiteral("jones.ged"),
                                   texts, listedAsFile)
                      .has_value(),
                 way);
    }
}

void TestContentMatch::fileModifiedOrZero() {
    FixtureTree tree;
    // A missing path and a folder both give 0.
    QCOMPARE(FileModifiedOrZero(tree.path("none")), 0.0);
    QCOMPARE(FileModifiedOrZero(tree.mkdir("sub")), 0.0);
    tree.write(QStringLiteral("a"), "x");
    QVERIFY(FileModifiedOrZero(tree.path("a")) > 40000);
}

QTEST_GUILESS_MAIN(TestContentMatch)
#include "tst_contentmatch.moc"
