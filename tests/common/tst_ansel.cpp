// The ANSEL table, row by row as the published character set and GEDCOM's additions give it,
// and the decoder that moves ANSEL's leading marks behind their letters and composes them.

#include "common/AnselDecoding.h"
#include "gedcom/EncodingDetection.h"

#include <QTest>

namespace {
// One expected mapping: the ANSEL byte, the UTF-16 character it must decode to, and a label used
// in the test row names.
struct TableRow {
    unsigned byte;
    char16_t character;
    const char* name;
};

// ANSI/NISO Z39.47 (the MARC-8 extended Latin set, with its later eszett and euro) and the
// characters GEDCOM's ANSEL table adds to it.
const TableRow kPublished[] = {
    {0xA1, 0x0141, "capital L with stroke"},
    {0xA2, 0x00D8, "capital O with stroke"},
    {0xA3, 0x0110, "capital D with stroke"},
    {0xA4, 0x00DE, "capital thorn"},
    {0xA5, 0x00C6, "capital AE"},
    {0xA6, 0x0152, "capital OE"},
    {0xA7, 0x02B9, "soft sign"},
    {0xA8, 0x00B7, "middle dot"},
    {0xA9, 0x266D, "musical flat"},
    {0xAA, 0x00AE, "registered"},
    {0xAB, 0x00B1, "plus or minus"},
    {0xAC, 0x01A0, "capital O hook"},
    {0xAD, 0x01AF, "capital U hook"},
    {0xAE, 0x02BC, "alif"},
    {0xB0, 0x02BB, "ayn"},
    {0xB1, 0x0142, "small l with stroke"},
    {0xB2, 0x00F8, "small o with stroke"},
    {0xB3, 0x0111, "small d with stroke"},
    {0xB4, 0x00FE, "small thorn"},
    {0xB5, 0x00E6, "small ae"},
    {0xB6, 0x0153, "small oe"},
    {0xB7, 0x02BA, "hard sign"},
    {0xB8, 0x0131, "small dotless i"},
    {0xB9, 0x00A3, "British pound"},
    {0xBA, 0x00F0, "small eth"},
    {0xBC, 0x01A1, "small o hook"},
    {0xBD, 0x01B0, "small u hook"},
    {0xBE, 0x25A1, "empty box (GEDCOM)"},
    {0xBF, 0x25A0, "black box (GEDCOM)"},
    {0xC0, 0x00B0, "degree"},
    {0xC1, 0x2113, "script small l"},
    {0xC2, 0x2117, "phono copyright"},
    {0xC3, 0x00A9, "copyright"},
    {0xC4, 0x266F, "sharp"},
    {0xC5, 0x00BF, "inverted question mark"},
    {0xC6, 0x00A1, "inverted exclamation mark"},
    {0xC7, 0x00DF, "eszett"},
    {0xC8, 0x20AC, "euro"},
    {0xCD, 0x0065, "midline e (GEDCOM)"},
    {0xCE, 0x006F, "midline o (GEDCOM)"},
    {0xCF, 0x00DF, "es zet (GEDCOM)"},
    {0xE0, 0x0309, "low rising tone (hook above)"},
    {0xE1, 0x0300, "grave"},
    {0xE2, 0x0301, "acute"},
    {0xE3, 0x0302, "circumflex"},
    {0xE4, 0x0303, "tilde"},
    {0xE5, 0x0304, "macron"},
    {0xE6, 0x0306, "breve"},
    {0xE7, 0x0307, "dot above"},
    {0xE8, 0x0308, "umlaut"},
    {0xE9, 0x030C, "hacek"},
    {0xEA, 0x030A, "circle above"},
    {0xEB, 0xFE20, "ligature left half"},
    {0xEC, 0xFE21, "ligature right half"},
    {0xED, 0x0315, "high comma off centre"},
    {0xEE, 0x030B, "double acute"},
    {0xEF, 0x0310, "candrabindu"},
    {0xF0, 0x0327, "cedilla"},
    {0xF1, 0x0328, "right hook"},
    {0xF2, 0x0323, "dot below"},
    {0xF3, 0x0324, "double dot below"},
    {0xF4, 0x0325, "circle below"},
    {0xF5, 0x0333, "double underscore"},
    {0xF6, 0x0332, "underscore"},
    {0xF7, 0x0326, "left hook"},
    {0xF8, 0x031C, "right cedilla"},
    {0xF9, 0x032E, "upadhmaniya"},
    {0xFA, 0xFE22, "double tilde left half"},
    {0xFB, 0xFE23, "double tilde right half"},
    {0xFE, 0x0313, "high comma centred"},
};

// Linear scan of kPublished, used to list every high byte the table lacks.
bool IsPublished(unsigned byte) {
    for (const TableRow& row : kPublished)
        if (row.byte == byte)
            return true;
    return false;
}

// Writes each UTF-16 unit as four upper-case hex digits separated by spaces, for example "Mü" as
// "004D 00FC". Failures then show which units differ, and composed and decomposed forms never
// compare equal.
QString Hex(const QString& text) {
    QStringList units;
    for (QChar c : text)
        units << QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    return units.join(QLatin1Char(' '));
}
} // namespace

class TestAnsel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void publishedCharacter_data();
    void publishedCharacter();
    void unassignedByte_data();
    void unassignedByte();
    void asciiUnchanged();
    void decoding_data();
    void decoding();
    void detectorAndTableAgree();
};

// One row per table entry, named for example "A1 capital L with stroke".
void TestAnsel::publishedCharacter_data() {
    QTest::addColumn<uint>("byte");
    QTest::addColumn<uint>("character");
    for (const TableRow& row : kPublished)
        QTest::addRow("%02X %s", row.byte, row.name) << uint(row.byte) << uint(row.character);
}

void TestAnsel::publishedCharacter() {
    QFETCH(uint, byte);
    QFETCH(uint, character);
    QCOMPARE(uint(AnselCharacter(uchar(byte))), character);
    // In the table, every byte from 0xE0 up is a combining mark and none below it is.
    const bool mark = byte >= 0xE0;
    QCOMPARE(IsAnselMark(uchar(byte)), mark);
    // Alone, a spacing character decodes to itself, a mark too (nothing follows it).
    const QString alone = DecodeAnsel(QByteArray(1, char(byte)));
    // The expected text is the character in NFC. A lone combining mark stays itself under NFC,
    // matching the decoder leaving a final mark in place.
    QCOMPARE(Hex(alone), Hex(QString(QChar(character)).normalized(QString::NormalizationForm_C)));
}

// Every byte from 0x80 to 0xFF missing from kPublished: all of 0x80 to 0xA0, and 0xAF, 0xBB, 0xC9
// to 0xCC, 0xD0 to 0xDF, 0xFC, 0xFD and 0xFF.
void TestAnsel::unassignedByte_data() {
    QTest::addColumn<uint>("byte");
    for (unsigned b = 0x80; b <= 0xFF; ++b)
        if (!IsPublished(b))
            QTest::addRow("%02X", b) << uint(b);
}

void TestAnsel::unassignedByte() {
    QFETCH(uint, byte);
    // An unassigned byte maps to 0, is not a mark, and decodes to U+FFFD without disturbing the
    // letters on either side.
    QCOMPARE(uint(AnselCharacter(uchar(byte))), 0u);
    QVERIFY2(!IsAnselMark(uchar(byte)), "an unassigned byte is no mark");
    QCOMPARE(Hex(DecodeAnsel(QByteArray("a") + char(byte) + "b")),
             QStringLiteral("0061 FFFD 0062"));
}

// All 128 ASCII bytes, NUL and the other controls included, must decode to the same code points.
void TestAnsel::asciiUnchanged() {
    QByteArray ascii;
    for (int b = 0; b < 0x80; ++b)
        ascii += char(b);
    QCOMPARE(DecodeAnsel(ascii), QString::fromLatin1(ascii));
}

// ANSEL writes each mark before its letter. The decoder moves the mark behind the letter and
// composes the pair when Unicode has a single character for it.
void TestAnsel::decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("umlaut composed") << QByteArray("M\xE8uller") << QStringLiteral("M\u00FCller");
    QTest::newRow("acute on capital") << QByteArray("\xE2"
                                                    "Emile")
                                      << QStringLiteral("\u00C9mile");
    QTest::newRow("hacek") << QByteArray("\xE9"
                                         "Cap\xE5"
                                         "ek")
                           << QStringLiteral("\u010Cap\u0113k");
    // Both orders give the same character, because normalisation sorts marks by combining class
    // before composing.
    QTest::newRow("two marks, either order") << QByteArray("\xE3\xF2"
                                                           "a \xF2\xE3"
                                                           "a")
                                             << QStringLiteral("\u1EAD \u1EAD");
    QTest::newRow("cedilla") << QByteArray("Fran\xF0"
                                           "cois")
                             << QStringLiteral("Fran\u00E7ois");
    QTest::newRow("ring") << QByteArray("\xEA"
                                        "Angstr\xE8om")
                          << QStringLiteral("\u00C5ngstr\u00F6m");
    QTest::newRow("eszett, GEDCOM's byte") << QByteArray("Stra\xCF"
                                                         "e")
                                           << QStringLiteral("Stra\u00DFe");
    QTest::newRow("eszett, MARC's byte") << QByteArray("Stra\xC7"
                                                       "e")
                                         << QStringLiteral("Stra\u00DFe");
    // The letter itself comes from a high ANSEL byte, so the mark must be applied after that byte
    // is decoded.
    QTest::newRow("mark on an ANSEL letter") << QByteArray("\xE2\xA2") << QStringLiteral("\u01FE");
    // q with umlaut has no precomposed form, so the mark stays as a separate combining character
    // after the q.
    QTest::newRow("no composed form") << QByteArray("\xE8q") << QStringLiteral("q\u0308");
    // The mark is not moved onto the carriage return or into the next line; it stays after the
    // '-'.
    QTest::newRow("mark before a line end stays")
        << QByteArray("-\xE8\r\nb") << QStringLiteral("-\u0308\r\nb");
    // With no letter after it, a final mark is kept as a bare combining character.
    QTest::newRow("mark at the end") << QByteArray("ab\xE2") << QStringLiteral("ab\u0301");
    QTest::newRow("slashed letters") << QByteArray("\xA1\xB2"
                                                   "d\xB3")
                                     << QStringLiteral("\u0141\u00F8d\u0111");
}

void TestAnsel::decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(Hex(DecodeAnsel(bytes)), Hex(text));
}

// For 0xA0 to 0xDF, the detector's graphic-byte test must agree exactly with the table having a
// character, so 0xA0 and every gap must be refused by both.
void TestAnsel::detectorAndTableAgree() {
    // What the detector lets pass as ANSEL, the decoder decodes without a replacement character.
    for (unsigned b = 0xA0; b < 0xE0; ++b)
        QVERIFY2(isAnselGraphicByte(uchar(b)) == (AnselCharacter(uchar(b)) != 0),
                 qPrintable(QString::number(b, 16)));
    // Mark bytes the decoder does not know are only logged with qInfo, not failed.
    for (unsigned b = 0xE0; b <= 0xFE; ++b)
        if (!IsAnselMark(uchar(b)))
            qInfo("0x%X passes the detector as a mark but has no character here", b);
}

// Builds main around a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestAnsel)
#include "tst_ansel.moc"
