/*
 * Tests the decoders that turn file bytes into QString: lenient UTF-8 with one U+FFFD per maximal
 * ill-formed subpart, Windows-1252, UTF-16 in both byte orders, and DecodeByMark, which picks a
 * decoding from a leading byte-order mark. It also tests NormalizedNfc, which normalizes a text in
 * pieces of a given size and must still match Qt's normalization of the whole text. Rows spell
 * ill-formed results unit by unit with Units and the constant R. Failures print UTF-16 units in
 * hex through Hex, so that invisible differences show.
 */
#include "common/Normalization.h"
#include "common/TextDecoding.h"

#include <QTest>

namespace {
// Joins the upper-case hex value of each UTF-16 unit with spaces, so a surrogate pair shows as two
// separate units.
QString Hex(const QString& text) {
    QStringList units;
    for (QChar c : text)
        units << QString::number(c.unicode(), 16).toUpper();
    return units.join(QLatin1Char(' '));
}
} // namespace

class TestTextDecoding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void normalizedInPieces_data();
    void normalizedInPieces();
    void utf8Lenient_data();
    void utf8Lenient();
    void utf8LenientRoundTripsWellFormed();
    void windows1252();
    void windows1252EveryByteAnywhere();
    void utf16OddByteDropped();
    void byMark_data();
    void byMark();
};

namespace {
// Builds a text one code unit at a time, so rows can list each replacement character separately.
QString Units(std::initializer_list<char16_t> units) {
    QString text;
    for (char16_t u : units)
        text += QChar(u);
    return text;
}
// The replacement character; the expected rows hold one for each ill-formed subpart.
constexpr char16_t R = 0xFFFD;
} // namespace

void TestTextDecoding::utf8Lenient_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("qtAgrees"); // whether QString::fromUtf8 gives the same
    // Well-formed input decodes as it is.
    QTest::newRow("ascii") << QByteArray("abc") << QStringLiteral("abc") << true;
    QTest::newRow("two-byte") << QByteArray("\xC3\xA9") << QStringLiteral("\u00e9") << true;
    QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC") << QStringLiteral("\u20ac") << true;
    // U+1F600 lies beyond the BMP, so its four bytes decode to a surrogate pair of two units.
    QTest::newRow("astral as pair")
        << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600") << true;
    QTest::newRow("highest code point")
        << QByteArray("\xF4\x8F\xBF\xBF") << QStringLiteral("\U0010FFFF") << true;
    // The length argument keeps the NUL byte, where a plain C string would end.
    QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString::fromLatin1("a\0b", 3) << true;
    // The examples of the Unicode Standard, chapter 3, "U+FFFD Substitution of Maximal
    // Subparts": one U+FFFD per maximal subpart.
    QTest::newRow("table 3-8 mixed")
        << QByteArray("\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64")
        << Units({'a', R, R, R, 'b', R, 'c', R, R, 'd'}) << false;
    // C0 can start no valid sequence, E0 must be followed by A0..BF, and F0 by 90..BF. So C0 AF,
    // E0 80 BF and F0 81 82 each give one R per byte: 2 + 3 + 3 = 8.
    QTest::newRow("non-shortest forms") << QByteArray("\xC0\xAF\xE0\x80\xBF\xF0\x81\x82\x41")
                                        << Units({R, R, R, R, R, R, R, R, 'A'}) << false;
    // ED must be followed by 80..9F, so A0 and BF after it break each sequence at once: 3 + 3 + 2
    // = 8 replacements before A.
    QTest::newRow("surrogates") << QByteArray("\xED\xA0\x80\xED\xBF\xBF\xED\xAF\x41")
                                << Units({R, R, R, R, R, R, R, R, 'A'}) << false;
    // F4 must be followed by 80..8F, so F4 91 92 93 is four replacements, and FF can never occur;
    // the stray 80 and BF give one each.
    QTest::newRow("beyond 10FFFF and other bytes")
        << QByteArray("\xF4\x91\x92\x93\xFF\x41\x80\xBF\x42")
        << Units({R, R, R, R, R, 'A', R, R, 'B'}) << false;
    // Each truncated prefix is one maximal subpart: E1 80, E2, F0 91 92 and F1 BF give one R each,
    // so there are 4.
    QTest::newRow("truncated sequences")
        << QByteArray("\xE1\x80\xE2\xF0\x91\x92\xF1\xBF\x41") << Units({R, R, R, R, 'A'}) << false;
    // Further cases of the same rule.
    QTest::newRow("F0 80 80: 80 cannot follow F0")
        << QByteArray("\xF0\x80\x80") << Units({R, R, R}) << false;
    QTest::newRow("E1 80 then A") << QByteArray("\xE1\x80\x41") << Units({R, 'A'}) << false;
    QTest::newRow("lone surrogate ED A0 80")
        << QByteArray("\xED\xA0\x80") << Units({R, R, R}) << false;
    QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << Units({R, R}) << false;
    QTest::newRow("cut off at end") << QByteArray("ab\xC3") << Units({'a', 'b', R}) << true;
    QTest::newRow("four-byte cut off at end")
        << QByteArray("ab\xF0\x9F\x98") << Units({'a', 'b', R}) << false;
    QTest::newRow("stray continuation") << QByteArray("a\x80z") << Units({'a', R, 'z'}) << true;
    QTest::newRow("invalid lead FF") << QByteArray("a\xFF") << Units({'a', R}) << true;
    // The first C3 is cut short by another lead byte and becomes one R; the second C3 then starts
    // afresh and joins A9 into é, so a bad lead does not swallow the next one.
    QTest::newRow("lead then lead") << QByteArray("\xC3\xC3\xA9") << Units({R, 0x00E9}) << false;
    // FC can start no UTF-8 sequence, so that byte alone becomes R and the rest of the name is
    // kept.
    QTest::newRow("latin-1 byte in text")
        << QByteArray("M\xFCller smith") << Units({'M', R}) + QStringLiteral("ller smith") << true;
}

void TestTextDecoding::utf8Lenient() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, expected);
    QFETCH(bool, qtAgrees);
    const QString decoded = DecodeUtf8Lenient(bytes);
    QVERIFY2(
        decoded == expected,
        qPrintable(QStringLiteral("decoded %1, expected %2").arg(Hex(decoded), Hex(expected))));
    // A byte yields at most one unit: a replacement or a character of one to three bytes gives one
    // unit, and a four-byte one gives two, so the output never outgrows the input.
    QVERIFY2(decoded.size() <= bytes.size(), "more code units than bytes");
    // Rows where Qt's own decoder replaces differently are marked false and are checked only
    // against the expected text.
    if (qtAgrees) {
        QVERIFY2(QString::fromUtf8(bytes) == expected,
                 qPrintable(QStringLiteral("Qt gives %1").arg(Hex(QString::fromUtf8(bytes)))));
    }
}

// Every well-formed character survives between ill-formed bytes: what is not replaced is kept.
void TestTextDecoding::utf8LenientRoundTripsWellFormed() {
    QByteArray bytes;
    // The code points sit at the edges of the one-, two-, three- and four-byte UTF-8 forms and on
    // both sides of the surrogate range, plus U+FFFD itself.
    for (char32_t cp : {char32_t(0x41), char32_t(0x7FF), char32_t(0x800), char32_t(0xD7FF),
                        char32_t(0xE000), char32_t(0xFFFD), char32_t(0x10000), char32_t(0x10FFFF)})
        bytes += QString::fromUcs4(&cp, 1).toUtf8();
    // Encoding back to UTF-8 and comparing bytes shows that no character was dropped or replaced.
    QCOMPARE(DecodeUtf8Lenient(bytes).toUtf8(), bytes);
}

void TestTextDecoding::windows1252() {
    // 0x80 and 0x9F map to other characters, 0x81 comes out as U+0081, and A0 and FF keep their
    // Latin-1 values.
    QCOMPARE(DecodeWindows1252("\x80\x81\x9F\xA0\xFF"),
             QStringLiteral("\u20ac\u0081\u0178\u00a0\u00ff"));
}

// Every byte at every place of a text longer than the blocks it is widened in, among plain
// ASCII: as it decodes alone.
void TestTextDecoding::windows1252EveryByteAnywhere() {
    // Every place from 0 to 36 is tried, so the changed byte falls both inside full blocks and in
    // a shorter tail, whatever the block size below 37.
    const QByteArray plain(37, 'a');
    for (int byte = 0; byte < 256; ++byte) {
        // The single-byte decode is the reference, so this test checks only that position does not
        // matter; windows1252 above pins the single values.
        const QString alone = DecodeWindows1252(QByteArray(1, char(byte)));
        for (qsizetype at = 0; at < plain.size(); ++at) {
            QByteArray bytes = plain;
            bytes[at] = char(byte);
            // fromLatin1 of the all-'a' text equals its Windows-1252 decode, since ASCII bytes map
            // to themselves.
            QString expected = QString::fromLatin1(plain);
            expected[at] = alone.at(0);
            const QString decoded = DecodeWindows1252(bytes);
            if (decoded != expected)
                QFAIL(qPrintable(QStringLiteral("byte %1 at %2: U+%3 at that place")
                                     .arg(byte, 2, 16, QLatin1Char('0'))
                                     .arg(at)
                                     .arg(decoded.at(at).unicode(), 4, 16, QLatin1Char('0'))));
        }
    }
}

void TestTextDecoding::utf16OddByteDropped() {
    // An odd last byte is dropped: 'A' 00 forms one unit and the lone 'B' is discarded; in
    // big-endian order 00 'A' forms 'A' and the final 00 goes.
    QCOMPARE(DecodeUtf16LE(QByteArrayView("A\0B", 3)), QStringLiteral("A"));
    QCOMPARE(DecodeUtf16BE(QByteArrayView("\0A\0", 3)), QStringLiteral("A"));
}

void TestTextDecoding::byMark_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("expected");
    // FF FE marks little-endian and FE FF big-endian; the mark itself is not part of the text.
    QTest::newRow("utf16 bom le") << QByteArray("\xFF\xFEh\0i\0", 6) << QStringLiteral("hi");
    // After FF FE, the pair 00 00 is the character U+0000, so the text starts with a NUL.
    QTest::newRow("utf16 bom le then 00 00")
        << QByteArray("\xFF\xFE\0\0h\0", 6) << QString::fromLatin1("\0h", 2);
    QTest::newRow("utf16 bom be") << QByteArray("\xFE\xFF\0h\0i", 6) << QStringLiteral("hi");
    // After EF BB BF the rest decodes as lenient UTF-8, replacements included, as the next two
    // rows show.
    QTest::newRow("utf8 bom") << QByteArray("\xEF\xBB\xBFh\xC3\xA9") << QStringLiteral("h\u00e9");
    QTest::newRow("utf8 bom cut off")
        << QByteArray("\xEF\xBB\xBFh\xC3") << QStringLiteral("h\ufffd");
    QTest::newRow("utf8 bom stray byte") << QByteArray("\xEF\xBB\xBF"
                                                       "a\xFF"
                                                       "b")
                                         << QStringLiteral("a\ufffdb");
    // Without a mark, 'h' 00 'i' 00 is not read as UTF-16: each byte becomes one character, NULs
    // included.
    QTest::newRow("utf16 nobom le") << QByteArray("h\0i\0", 4) << QString::fromLatin1("h\0i\0", 4);
    // With no mark, the byte E9 comes out as é, its Windows-1252 reading.
    QTest::newRow("no mark 1252") << QByteArray("caf\xE9") << QStringLiteral("caf\u00e9");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestTextDecoding::byMark() {
    QFETCH(QByteArray, bytes);
    QTEST(DecodeByMark(bytes), "expected");
}

void TestTextDecoding::normalizedInPieces_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pieceUnits");
    // The same line written with combining marks and with precomposed letters; NFC gives the
    // precomposed form for both.
    const QString decomposedName = QStringLiteral("1 NAME Jose\u0301 /Mu\u0308ller/\r\n");
    const QString composedName = QStringLiteral("1 NAME Jos\u00e9 /M\u00fcller/\r\n");
    QString mixed;
    // One line in three (i divisible by 3) is decomposed and the rest precomposed, so pieces start
    // and end inside lines of both kinds.
    for (int i = 0; i < 200; ++i)
        mixed += i % 3 ? composedName : decomposedName;
    QTest::newRow("names, mixed, large pieces") << mixed << 8 * 1024;
    // Pieces of 3 units put cuts between base letters and their combining marks at many places.
    QTest::newRow("names, mixed, tiny pieces") << mixed << 3;
    QTest::newRow("one line, no line end")
        << QString(mixed).remove(QLatin1Char('\r')).remove(QLatin1Char('\n')) << 5;
    // Marks stacked on one letter, in an order the normalization puts right.
    QTest::newRow("marks out of order")
        << QString(QStringLiteral("a\u0323\u0302x")).repeated(50) << 2;
    // Each run of 300 marks is far longer than a piece of 7 units, so many cuts fall inside one
    // run of marks on a single letter.
    QTest::newRow("many marks on one letter")
        << (QStringLiteral("e") + QString(300, QChar(0x0301)) + QStringLiteral("z")).repeated(3)
        << 7;
    // Hangul jamo join the syllable before them; vowel signs of class 0 the letter before them.
    QTest::newRow("hangul jamo")
        << QString(QStringLiteral("\u1100\u1161\u11A8 \uAC00\u11A8")).repeated(60) << 2;
    // With pieces of one unit, every cut falls between a vowel sign and the letter before it that
    // it joins.
    QTest::newRow("class-0 vowel signs")
        << QString(QStringLiteral("\u0B47\u0B3E\u0DD9\u0DCF\u1025\u102E\u0CC6\u0CD5")).repeated(40)
        << 1;
    // Each of these characters takes two units, so pieces of one unit split every surrogate pair.
    QTest::newRow("characters beyond the BMP")
        << QString(QStringLiteral("\U0001D15E\U0001D165x\U00011099\U000110BA")).repeated(40) << 1;
    // U+212B and U+2126 are singletons that NFC replaces, U+FB01 is a compatibility ligature that
    // NFC keeps, and K with U+030A has no composed form.
    QTest::newRow("singletons and compatibility forms")
        << QString(QStringLiteral("\u212B\u2126\uFB01 K\u030A")).repeated(30) << 2;
}

// Pieces cut anywhere they may be give the very text the whole text's normalization gives.
void TestTextDecoding::normalizedInPieces() {
    QFETCH(QString, text);
    QFETCH(int, pieceUnits);
    // Qt's normalization of the whole text is the reference for the piecewise result.
    const QString whole = text.normalized(QString::NormalizationForm_C);
    const QString pieces = NormalizedNfc(text, pieceUnits);
    if (pieces != whole) {
        qsizetype at = 0;
        // Finds the first unit where the two results part, so the failure message says where the
        // piecewise result went astray.
        while (at < qMin(pieces.size(), whole.size()) && pieces[at] == whole[at])
            ++at;
        QFAIL(qPrintable(QStringLiteral("differs from the whole text's at unit %1 of %2 (%3 units "
                                        "against %4)")
                             .arg(at)
                             .arg(whole.size())
                             .arg(pieces.size())
                             .arg(whole.size())));
    }
}

QTEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_textdecoding.moc"
