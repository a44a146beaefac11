/*
 * Checks AnalyzeFileDetails, which reads a GEDCOM file through a byte source and reports its
 * declared and detected encodings, any mismatch verdict, its version, record counts, trailer,
 * stopping point, header fields and first header lines. factsOf flattens each FileDetails into a
 * map of string facts, and each data row names only the facts it cares about, so details()
 * compares just those keys. Every row is read several times through a MemoryByteSource with a
 * different piece size each time, so the facts must not depend on where the reads split the bytes.
 * The remaining tests cover header text decoding, limits on header lines, reading a large file to
 * its end, reading from a real file and the error for a missing file.
 */
#include "common/FileErrors.h"
#include "gedcom/FileDetails.h"
#include "gedcom/GedcomLineStream.h"
#include "platform/ByteSource.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestFileDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void details_data();
    void details();
    void headerLinesAsText();
    void longHeaderKeepsItsFirstLines();
    void wholeFileIsRead();
    void readFromAFile();
    void missingFileRaises();
};

namespace {

using Facts = QMap<QString, QString>;

// Quotes a present value and writes null for an absent one, so an absent value and an empty string
// stay distinct: "null" against "\"\"".
QString optionalText(const std::optional<QString>& text) {
    return text ? QStringLiteral("\"%1\"").arg(*text) : QStringLiteral("null");
}

// The facts of an analysis as key=value lines, so that a failure names the fact that differs.
Facts factsOf(const FileDetails& d) {
    Facts facts;
    facts[QStringLiteral("declared")] = optionalText(d.declaredCharset);
    facts[QStringLiteral("detected")] = detectedEncodingKey(d.detectedEncoding);
    facts[QStringLiteral("mismatch")] =
        d.encodingMismatch ? QStringLiteral("true") : QStringLiteral("false");
    facts[QStringLiteral("verdict")] = optionalText(d.verdict);
    facts[QStringLiteral("version")] = optionalText(d.gedcomVersion);
    facts[QStringLiteral("notes")] = QString::number(d.gedcom7Notes.size());
    facts[QStringLiteral("trailer")] =
        d.endsWithTrailer ? QStringLiteral("true") : QStringLiteral("false");
    facts[QStringLiteral("stops")] = optionalText(d.stopsAt);
    QStringList counts;
    // Tags with a zero count are left out, so the fact lists only the tags seen, in the order
    // d.records holds them, for example "INDI=1 FAM=1".
    for (const auto& [tag, count] : d.records)
        if (count != 0)
            counts << tag + QLatin1Char('=') + QString::number(count);
    facts[QStringLiteral("records")] = counts.join(u' ');
    facts[QStringLiteral("file")] = optionalText(d.headFile);
    facts[QStringLiteral("date")] = optionalText(d.headDate);
    // The three source parts are joined with '/', so a header with only a SOUR name reads
    // "\"X\"/null/null".
    facts[QStringLiteral("source")] = optionalText(d.source.name) + QLatin1Char('/') +
                                      optionalText(d.source.version) + QLatin1Char('/') +
                                      optionalText(d.source.productName);
    facts[QStringLiteral("headerLines")] = QString::number(d.headerLines.size());
    return facts;
}

// Writes each UTF-16 code unit of the text in the chosen byte order, after an optional byte-order
// mark. A QString already stores characters beyond U+FFFF as two units, so those come out as
// surrogate pairs.
QByteArray utf16(const QString& text, bool little, bool mark) {
    QByteArray bytes;
    if (mark)
        bytes += little ? QByteArray("\xFF\xFE", 2) : QByteArray("\xFE\xFF", 2);
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const char low = char(u & 0xFF);
        const char high = char(u >> 8);
        if (little) {
            bytes += low;
            bytes += high;
        } else {
            bytes += high;
            bytes += low;
        }
    }
    return bytes;
}

// Twelve header lines with no trailer; the "full file" row expects headerLines 12. The header
// declares ANSEL, but the bytes are all ASCII, and that row expects no mismatch.
const char kFullHeader[] = "0 HEAD\r\n"
                           "1 SOUR PAF\r\n"
                           "2 VERS 5.2.18.0\r\n"
                           "2 NAME Personal Ancestral File\r\n"
                           "1 DEST PAF\r\n"
                           "1 FILE family.ged\r\n"
                           "1 DATE 1 JAN 2020\r\n"
                           "2 TIME 10:00\r\n"
                           "1 GEDC\r\n"
                           "2 VERS 5.5.1\r\n"
                           "2 FORM LINEAGE-LINKED\r\n"
                           "1 CHAR ANSEL\r\n";
// Eleven records: two INDI, one each of FAM, SOUR, REPO, OBJE, NOTE and SUBM, and an _PLAC and an
// SNOTE, which kAllRecords counts under others=2 rather than NOTE.
const char kRecords[] = "0 @I1@ INDI\r\n"
                        "1 NAME Anna /Berg/\r\n"
                        "0 @I2@ INDI\r\n"
                        "0 @F1@ FAM\r\n"
                        "0 @S1@ SOUR\r\n"
                        "0 @R1@ REPO\r\n"
                        "0 @O1@ OBJE\r\n"
                        "0 @N1@ NOTE a note\r\n"
                        "0 @U1@ SUBM\r\n"
                        "0 @X1@ _PLAC\r\n"
                        "0 @X2@ SNOTE shared\r\n";
const QString kAllRecords =
    QStringLiteral("INDI=2 FAM=1 SOUR=1 REPO=1 OBJE=1 NOTE=1 SUBM=1 others=2");

} // namespace

void TestFileDetails::details_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Facts>("expected");

    // Keys must match those set in factsOf; an unknown key looks up as an empty string, so the
    // check fails unless the expected value is also empty.
    auto row = [](const char* name, const QByteArray& bytes,
                  std::initializer_list<std::pair<const char*, QString>> expected) {
        Facts map;
        for (const auto& [key, value] : expected)
            map[QString::fromLatin1(key)] = value;
        QTest::newRow(name) << bytes << map;
    };
    const QByteArray full = QByteArray(kFullHeader) + kRecords + "0 TRLR\r\n";
    row("full file", full,
        {{"declared", "\"ANSEL\""},
         {"detected", "ascii"},
         {"mismatch", "false"},
         {"verdict", "null"},
         {"version", "\"5.5.1\""},
         {"notes", "0"},
         {"trailer", "true"},
         {"stops", "null"},
         {"records", kAllRecords},
         {"file", "\"family.ged\""},
         {"date", "\"1 JAN 2020\""},
         {"source", "\"PAF\"/\"5.2.18.0\"/\"Personal Ancestral File\""},
         {"headerLines", "12"}});
    // The name line holds a two-byte UTF-8 sequence, which contradicts the ANSEL declaration and
    // produces the verdict.
    row("ANSEL declared over UTF-8",
        QByteArray(kFullHeader) + "0 @I1@ INDI\r\n1 NAME M\xC3\xBCller\r\n0 TRLR\r\n",
        {{"detected", "utf-8"},
         {"mismatch", "true"},
         {"verdict", "\"Declared ANSEL, but the bytes are UTF-8.\""}});
    row("ANSEL declared over ANSEL",
        QByteArray(kFullHeader) + "0 @I1@ INDI\r\n1 NAME M\xE8uller\r\n0 TRLR\r\n",
        {{"detected", "ansel"}, {"mismatch", "false"}, {"verdict", "null"}});
    // The same mark-on-a-letter bytes that give ansel under an ANSEL declaration are expected as
    // 8bit here, with no mismatch reported.
    row("ANSI declared over ANSEL-shaped bytes",
        "0 HEAD\r\n1 CHAR ANSI\r\n0 @I1@ INDI\r\n1 NAME M\xE8uller\r\n0 TRLR\r\n",
        {{"detected", "8bit"}, {"mismatch", "false"}});
    row("nothing declared", "0 HEAD\n0 @I1@ INDI\n1 NAME caf\xE9\n0 TRLR\n",
        {{"declared", "null"}, {"detected", "8bit"}, {"mismatch", "false"}, {"verdict", "null"}});
    // The unknown charset name alone counts as a mismatch, and the verdict quotes the byte as the
    // character U+00B5.
    row("stray byte declared", "0 HEAD\n1 CHAR \xB5\n0 TRLR\n",
        {{"mismatch", "true"},
         {"verdict",
          QStringLiteral("\"Declared character set \"\u00B5\" is not a known name.\"")}});
    // With a 7.x version and no CHAR line, the declared charset is the fixed text quoted below.
    row("GEDCOM 7", "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 NAME J\xC3\xB6rg\n0 TRLR\n",
        {{"declared", "\"UTF-8 (required by GEDCOM 7)\""},
         {"detected", "utf-8"},
         {"mismatch", "false"},
         {"verdict", "null"},
         {"version", "\"7.0\""},
         {"notes", "0"}});
    // A single GEDCOM 7 note is expected here; adding a CHAR line, as in the next row, raises the
    // count to 2.
    row("GEDCOM 7 over 8-bit",
        "0 HEAD\n1 GEDC\n2 VERS 7.0.1\n0 @I1@ INDI\n1 NAME J\xF6rg\n0 TRLR\n",
        {{"declared", "\"UTF-8 (required by GEDCOM 7)\""},
         {"detected", "8bit"},
         {"mismatch", "true"},
         {"verdict", "\"GEDCOM 7 requires UTF-8, but the bytes are 8-bit.\""},
         {"notes", "1"}});
    row("GEDCOM 7 with a CHAR line over 8-bit",
        "0 HEAD\n1 GEDC\n2 VERS 7.0\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME J\xF6rg\n0 TRLR\n",
        {{"declared", "\"UTF-8\""},
         {"mismatch", "true"},
         {"verdict", "\"Declared UTF-8, but the bytes are 8-bit.\""},
         {"notes", "2"}});
    // Under GEDCOM 7, mark-on-a-letter bytes give 8bit rather than ansel.
    row("GEDCOM 7 does not allow ANSEL-shaped bytes",
        "0 HEAD\n1 GEDC\n2 VERS 7.0\n0 @I1@ INDI\n1 NAME M\xE8uller\n0 TRLR\n",
        {{"detected", "8bit"}, {"notes", "1"}});
    row("ends inside the header", "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5\r\n",
        {{"trailer", "false"}, {"stops", "\"ends inside the header\""}, {"headerLines", "3"}});
    // In these rows, the line number in stops is that of the last non-blank line; the two blank
    // lines after the NAME line are not counted, so it reads 3.
    row("ends without a trailer", "0 HEAD\n0 @I1@ INDI\n1 NAME x\n\n\n",
        {{"trailer", "false"},
         {"stops", "\"ends without a trailer after line 3\""},
         {"records", "INDI=1"}});
    // Trailing spaces on the trailer, lines holding only blanks, and a final 0x1A byte still leave
    // the file ending with its trailer.
    row("trailer, then blanks and 0x1A", "0 HEAD\n0 TRLR  \r\n \t\r\n\r\n\x1A",
        {{"trailer", "true"}, {"stops", "null"}});
    row("trailer and 0x1A on its line", "0 HEAD\n0 TRLR\x1A",
        {{"trailer", "true"}, {"stops", "null"}});
    row("trailer without a line end", "0 HEAD\n0 TRLR", {{"trailer", "true"}});
    row("trailer, then more", "0 HEAD\n0 TRLR\n0 @I1@ INDI\n",
        {{"trailer", "false"}, {"stops", "\"ends without a trailer after line 3\""}});
    // A trailer line that carries a value is not taken as the trailer.
    row("trailer with a value is none", "0 HEAD\n0 TRLR x\n", {{"trailer", "false"}});
    row("empty file", "",
        {{"trailer", "false"},
         {"stops", "\"ends without a trailer after line 0\""},
         {"detected", "ascii"},
         {"headerLines", "0"}});
    row("CR line ends", "0 HEAD\r1 CHAR ASCII\r0 @I1@ INDI\r0 @F1@ FAM\r0 TRLR\r",
        {{"declared", "\"ASCII\""}, {"records", "INDI=1 FAM=1"}, {"trailer", "true"}});
    row("LF CR counts two lines", "0 HEAD\n\r0 @I1@ INDI\n\r1 NAME x\n\r",
        {{"stops", "\"ends without a trailer after line 5\""}});
    row("indented lines", "0 HEAD\n  1 CHAR UTF-8\n  0 @I1@ INDI\n\t0 TRLR\n",
        {{"declared", "\"UTF-8\""}, {"records", "INDI=1"}, {"trailer", "true"}});
    row("UTF-8 mark",
        "\xEF\xBB\xBF"
        "0 HEAD\n1 CHAR UTF-8\n0 TRLR\n",
        {{"declared", "\"UTF-8\""},
         {"detected", "utf-8-bom"},
         {"mismatch", "false"},
         {"trailer", "true"}});
    // Lines before the header are skipped, leaving two header lines: HEAD and CHAR.
    row("mail lines before the header",
        "From: a@b\nSubject: tree\n\n0 HEAD\n1 CHAR ASCII\n0 TRLR\n",
        {{"declared", "\"ASCII\""}, {"headerLines", "2"}, {"trailer", "true"}});
    row("a long record line", "0 HEAD\n0 @N1@ NOTE " + QByteArray(10000, 'x') + "\n0 TRLR\n",
        {{"records", "NOTE=1"}, {"trailer", "true"}});

    // The name holds a character beyond Latin-1, so the encoded text has code units with a
    // non-zero high byte.
    const QString utf16Text = QStringLiteral(
        "0 HEAD\r\n1 SOUR X\r\n1 CHAR UNICODE\r\n0 @I1@ INDI\r\n1 NAME \u4E2D\u00FC\r\n0 TRLR\r\n");
    const std::initializer_list<std::pair<const char*, QString>> utf16Facts = {
        {"declared", "\"UNICODE\""}, {"mismatch", "false"},         {"records", "INDI=1"},
        {"trailer", "true"},         {"source", "\"X\"/null/null"}, {"headerLines", "3"}};
    row("UTF-16 LE with mark", utf16(utf16Text, true, true), utf16Facts);
    row("UTF-16 BE with mark", utf16(utf16Text, false, true), utf16Facts);
    row("UTF-16 LE without mark", utf16(utf16Text, true, false), utf16Facts);
    row("UTF-16 BE without mark", utf16(utf16Text, false, false), utf16Facts);
    row("ANSEL declared over UTF-16",
        utf16(QStringLiteral("0 HEAD\r\n1 CHAR ANSEL\r\n0 TRLR\r\n"), true, true),
        {{"detected", "utf-16le-bom"},
         {"verdict", "\"Declared ANSEL, but the bytes are UTF-16.\""},
         {"trailer", "true"}});
    // One stray byte after the UTF-16 text still leaves the trailer found.
    row("UTF-16 odd last byte", utf16(QStringLiteral("0 HEAD\n0 TRLR\n"), true, false) + 'x',
        {{"trailer", "true"}});
}

void TestFileDetails::details() {
    QFETCH(QByteArray, bytes);
    QFETCH(Facts, expected);

    // The same bytes are read with several piece sizes, including single bytes, so that every fact
    // must come out the same however the reads are split.
    for (qint64 piece : {qint64(-1), qint64(1), qint64(2), qint64(3), qint64(7), qint64(4096)}) {
        MemoryByteSource source(bytes, piece);
        // An empty path, because only the bytes are under test.
        const Facts facts = factsOf(AnalyzeFileDetails(source, QString()));
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QString got = facts.value(it.key());
            QVERIFY2(got == it.value(),
                     qPrintable(QStringLiteral("%1 with pieces of %2: got %3, expected %4")
                                    .arg(it.key())
                                    .arg(piece)
                                    .arg(got, it.value())));
        }
    }
}

void TestFileDetails::headerLinesAsText() {
    const QByteArray bytes = "\xEF\xBB\xBF"
                             "0 HEAD\r\n1 SOUR J\xC3\xB6rg\r\n\r\n1 CHAR UTF-8\r\n0 TRLR\r\n";
    MemoryByteSource source(bytes);
    const FileDetails d = AnalyzeFileDetails(source, QStringLiteral("a.ged"));
    // The byte-order mark and the blank line are dropped, and the UTF-8 bytes are decoded into
    // text.
    QCOMPARE(d.headerLines,
             (QStringList{QStringLiteral("0 HEAD"), QStringLiteral("1 SOUR J\u00F6rg"),
                          QStringLiteral("1 CHAR UTF-8")}));
    QCOMPARE(d.path, QStringLiteral("a.ged"));
    QVERIFY2(!d.archive, "a plain file has no archive");

    // 0xD6 is no ANSEL byte: the bytes are 8-bit, shown as Windows-1252. (0xF6 before a letter
    // would be ANSEL-shaped, and shown as ANSEL.)
    const QByteArray eightBit = "0 HEAD\r\n1 SOUR \xD6rjan\r\n0 TRLR\r\n";
    MemoryByteSource eightBitSource(eightBit);
    // value(1) gives an empty string if the line is missing, so a short result fails the
    // comparison instead of crashing.
    QCOMPARE(AnalyzeFileDetails(eightBitSource, QString()).headerLines.value(1),
             QStringLiteral("1 SOUR \u00D6rjan"));

    // ANSEL's leading mark is moved behind its letter and composed.
    const QByteArray ansel = "0 HEAD\r\n1 SOUR J\xE8org\r\n1 CHAR ANSEL\r\n0 TRLR\r\n";
    MemoryByteSource anselSource(ansel);
    QCOMPARE(AnalyzeFileDetails(anselSource, QString()).headerLines.value(1),
             QStringLiteral("1 SOUR J\u00F6rg"));
}

void TestFileDetails::longHeaderKeepsItsFirstLines() {
    // A 10000-character note line, then 3000 numbered lines, read in pieces of 1000 bytes.
    QByteArray bytes = "0 HEAD\n1 NOTE " + QByteArray(10000, 'n') + '\n';
    for (int i = 0; i < 3000; ++i)
        bytes += "1 NOTE line " + QByteArray::number(i) + '\n';
    bytes += "0 @I1@ INDI\n0 TRLR\n";
    MemoryByteSource source(bytes, 1000);
    const FileDetails d = AnalyzeFileDetails(source, QString());
    QCOMPARE(d.headerLines.size(), kMaxHeaderLines);
    QVERIFY2(d.headerCut, "the header is reported as cut");
    QCOMPARE(d.headerLines.value(1).size(), kMaxKeptLineUnits); // a long line is cut
    QCOMPARE(d.headerLines.last(), QStringLiteral("1 NOTE line 997"));
    QVERIFY2(d.endsWithTrailer, "the rest of the file is still read");
    QCOMPARE(d.records.first().second, qint64(1));
}

// The encoding, the counts and the trailer come from the whole file, far past any window.
void TestFileDetails::wholeFileIsRead() {
    // These two header lines take 8 + 14 = 22 bytes, which the count below subtracts.
    QByteArray bytes = "0 HEAD\r\n1 CHAR ANSEL\r\n";
    const QByteArray record = "0 @I1@ INDI\r\n1 NAME Anna /Berg/\r\n";
    // Whole records are added until the file reaches 3 MiB, so the bytes after the header divide
    // exactly by the record size.
    while (bytes.size() < 3 * 1024 * 1024)
        bytes += record;
    const qint64 individuals = (bytes.size() - 22) / record.size();
    // The only non-ASCII bytes come at the very end, so the UTF-8 result and verdict prove those
    // final bytes were read.
    bytes += "0 @I2@ INDI\r\n1 NAME J\xC3\xB6rg\r\n0 TRLR\r\n";
    MemoryByteSource source(bytes);
    const FileDetails d = AnalyzeFileDetails(source, QString());
    QCOMPARE(QString(detectedEncodingKey(d.detectedEncoding)), QStringLiteral("utf-8"));
    QCOMPARE(optionalText(d.verdict),
             QStringLiteral("\"Declared ANSEL, but the bytes are UTF-8.\""));
    // The counted copies, plus the one extra INDI record added at the end.
    QCOMPARE(d.records.first().second, individuals + 1);
    QVERIFY2(d.endsWithTrailer, "trailer");
}

void TestFileDetails::readFromAFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name beyond ASCII is opened by its bytes.
    const QString path = dir.filePath(QStringLiteral("tree \u00FC.ged"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("0 HEAD\n1 CHAR ASCII\n0 @I1@ INDI\n0 TRLR\n");
    file.close();
    // The path overload opens the file itself.
    const FileDetails d = AnalyzeFileDetails(path);
    QCOMPARE(d.path, path);
    QCOMPARE(optionalText(d.declaredCharset), QStringLiteral("\"ASCII\""));
    QVERIFY2(d.endsWithTrailer, "trailer");
}

// A path that does not exist inside the fresh directory must raise FileAccessError.
void TestFileDetails::missingFileRaises() {
    QTemporaryDir dir;
    QVERIFY_THROWS_EXCEPTION(FileAccessError,
                             AnalyzeFileDetails(dir.filePath(QStringLiteral("none.ged"))));
}

QTEST_APPLESS_MAIN(TestFileDetails)
#include "tst_filedetails.moc"
