/*
 * Checks that EncodingDetector sorts a byte stream into one DetectedEncoding value and reports
 * whether the bytes are valid UTF-8, and that detectedEncodingKey gives each value a fixed key.
 * Every input goes through detectInChunks, which feeds the detector in pieces split at given
 * offsets and then asks for the result. detect() repeats each data row over every two-cut split
 * and then byte by byte, so any state the detector carries between feed calls must give the same
 * answer as a single feed. The other tests cover the plain-ASCII fast path, the ANSEL byte
 * classifiers and zero-byte counting at every alignment.
 */
#include "gedcom/EncodingDetection.h"

#include <QTest>

Q_DECLARE_METATYPE(DetectedEncoding)

class TestEncodingDetection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void detect_data();
    void detect();
    void keys_data();
    void keys();
    void longAsciiRunsAroundTheInterestingBytes();
    void anselGraphicBytes();
    void utf16WithoutMarkAtEveryAlignment();
};

namespace {

// Takes an explicit size so that literals with embedded NUL bytes keep every byte after the first
// NUL.
QByteArray bytesOf(const char* text, qsizetype size) {
    return QByteArray(text, size);
}

// N counts the literal's closing NUL, so N - 1 keeps exactly the written bytes, embedded NULs
// included; "ab\0c" has N = 5 and gives 4 bytes.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

// Cuts are absolute, non-decreasing offsets no larger than the size; each feed covers the bytes
// from the previous cut up to this one, and the last feed covers the rest. On 5 bytes with cuts
// {3, 3}, this feeds 3, then 0, then 2 bytes. An empty list gives one feed of the whole array. The
// UTF-8 flag is read before result() is called.
DetectedEncoding detectInChunks(const QByteArray& bytes, const QList<qsizetype>& cuts,
                                bool anselAllowed, bool* validUtf8 = nullptr) {
    EncodingDetector detector;
    qsizetype from = 0;
    for (qsizetype cut : cuts) {
        detector.feed(bytes.constData() + from, cut - from);
        from = cut;
    }
    detector.feed(bytes.constData() + from, bytes.size() - from);
    if (validUtf8)
        *validUtf8 = detector.isValidUtf8();
    return detector.result(anselAllowed);
}

// Builds the failure label, so cuts {2, 5} read "cuts at [2,5]".
QString describe(const QList<qsizetype>& cuts) {
    QStringList parts;
    for (qsizetype cut : cuts)
        parts << QString::number(cut);
    return QStringLiteral("cuts at [%1]").arg(parts.join(u','));
}

} // namespace

void TestEncodingDetection::detect_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("anselAllowed");
    QTest::addColumn<DetectedEncoding>("expected");
    QTest::addColumn<bool>("validUtf8");

    using E = DetectedEncoding;
    // The values are streamed in the same order as the columns above.
    auto row = [](const char* name, const QByteArray& bytes, bool ansel, E expected, bool valid) {
        QTest::newRow(name) << bytes << ansel << expected << valid;
    };
    row("empty", QByteArray(), true, E::Ascii, true);
    row("ascii", bytesOf("0 HEAD\r\n1 CHAR ASCII\r\n0 TRLR\r\n"), true, E::Ascii, true);
    // Without the explicit size of 8, the literal would stop before the two NULs.
    row("ascii with two NULs", bytesOf("0 HEAD\0\0", 8), true, E::Ascii, true);
    row("utf-8 mark",
        bytesOf("\xEF\xBB\xBF"
                "0 HEAD\n"),
        false, E::Utf8Bom, true);
    row("utf-8 mark over broken bytes",
        bytesOf("\xEF\xBB\xBF"
                "0 M\xFCller\n"),
        false, E::Utf8Bom, false);
    // Only two of the three mark bytes are present, so no mark is reported, and a lead byte with
    // too few continuations is not valid UTF-8.
    row("utf-8 mark only part there", bytesOf("\xEF\xBB"), false, E::EightBit, false);
    // 0xFF can never occur in UTF-8, so a UTF-16 mark always makes the bytes invalid UTF-8.
    row("utf-16le mark",
        bytesOf("\xFF\xFE"
                "0\0 \0H\0",
                8),
        true, E::Utf16LeBom, false);
    row("utf-16be mark",
        bytesOf("\xFE\xFF\0"
                "0\0 \0H",
                8),
        true, E::Utf16BeBom, false);
    // With no mark, these bytes are all ASCII or NUL, which is still valid UTF-8, yet the pattern
    // of zero bytes must give UTF-16.
    row("utf-16le without mark", bytesOf("0\0 \0H\0E\0A\0D\0\r\0\n\0", 16), true, E::Utf16Le, true);
    row("utf-16be without mark",
        bytesOf("\0"
                "0\0 \0H\0E\0A\0D\0\r\0\n",
                16),
        true, E::Utf16Be, true);
    // 0xFC is not valid UTF-8 here, which is why validUtf8 is false while the zero-byte pattern
    // still gives UTF-16 LE.
    row("utf-16le letters beyond Latin-1", bytesOf("0\0 \0\xFC\0-N\x2DN\r\0\n\0", 14), true,
        E::Utf16Le, false);
    // A trailing unpaired byte in an odd-length input does not prevent a UTF-16 result.
    row("utf-16be odd length",
        bytesOf("\0"
                "0\0 \0H\0",
                7),
        true, E::Utf16Be, true);
    row("utf-8 two bytes", bytesOf("1 NAME M\xC3\xBCller\n"), true, E::Utf8, true);
    row("utf-8 three bytes", bytesOf("1 NOTE \xE2\x82\xAC 5\n"), true, E::Utf8, true);
    row("utf-8 four bytes", bytesOf("1 NOTE \xF0\x9F\x98\x80\n"), true, E::Utf8, true);
    row("utf-8 highest scalar", bytesOf("x\xF4\x8F\xBF\xBF"), false, E::Utf8, true);
    row("utf-8 over ANSEL-shaped bytes", bytesOf("caf\xC3\xA9"), true, E::Utf8, true);
    // Overlong forms, surrogates and values above U+10FFFF are rejected as UTF-8 and, in these
    // rows, give EightBit even when ANSEL is allowed.
    row("overlong two bytes", bytesOf("a\xC0\x80"), true, E::EightBit, false);
    row("overlong three bytes", bytesOf("a\xE0\x80\x80"), false, E::EightBit, false);
    row("surrogate", bytesOf("a\xED\xA0\x80"), true, E::EightBit, false);
    row("above U+10FFFF", bytesOf("a\xF4\x90\x80\x80"), false, E::EightBit, false);
    row("lone continuation", bytesOf("a\x80z"), true, E::EightBit, false);
    // These two rows use the same bytes: a sequence cut off at the end is invalid UTF-8, and the
    // anselAllowed flag alone chooses between Ansel and EightBit.
    row("cut off at the end, ANSEL allowed", bytesOf("M\xC3"), true, E::Ansel, false);
    row("cut off at the end, ANSEL not allowed", bytesOf("M\xC3"), false, E::EightBit, false);
    row("ansel mark on a letter", bytesOf("1 NAME M\xE8uller\r\n"), true, E::Ansel, false);
    row("ansel not declared", bytesOf("1 NAME M\xE8uller\r\n"), false, E::EightBit, false);
    row("ansel two marks", bytesOf("x\xE2\xE8u"), true, E::Ansel, false);
    row("ansel mark on an ansel letter", bytesOf("x\xE2\xB2"), true, E::Ansel, false);
    row("ansel graphic letter", bytesOf("1 PLAC \xA1\xE2odz\r\n"), true, E::Ansel, false);
    row("ansel eszett",
        bytesOf("Stra\xCF"
                "e"),
        true, E::Ansel, false);
    // A combining mark counts toward ANSEL only when a letter follows it; at the end, or before a
    // space, digit or line end, the result is EightBit.
    row("ansel mark at the very end", bytesOf("abc\xE2"), true, E::EightBit, false);
    row("ansel mark on a space", bytesOf("\xE2 x"), true, E::EightBit, false);
    row("ansel mark on a digit",
        bytesOf("\xE2"
                "1"),
        true, E::EightBit, false);
    row("ansel mark on a line end", bytesOf("x\xE2\r\n"), true, E::EightBit, false);
    row("unassigned ansel byte",
        bytesOf("a\xAF"
                "b"),
        true, E::EightBit, false);
    row("windows-1252 word end", bytesOf("caf\xE9\r\n"), true, E::EightBit, false);
    // 0xFC lies in the combining-mark range and is followed by a letter, so these bytes pass as
    // ANSEL.
    row("windows-1252 shaped like ansel", bytesOf("M\xFCller"), true, E::Ansel, false);
    row("windows-1252 byte 0x80", bytesOf("\x80 5"), true, E::EightBit, false);
}

void TestEncodingDetection::detect() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, anselAllowed);
    QFETCH(DetectedEncoding, expected);
    QFETCH(bool, validUtf8);

    // Each later call through detectInChunks overwrites this, so one variable serves every split.
    bool valid = false;
    QCOMPARE(detectedEncodingKey(detectInChunks(bytes, {}, anselAllowed, &valid)),
             detectedEncodingKey(expected));
    QCOMPARE(valid, validUtf8);

    // Every split into two and three chunks, so each interesting byte sits at a chunk's end
    // and start in turn.
    for (qsizetype first = 0; first <= bytes.size(); ++first) {
        // Starting second at first keeps the cuts non-decreasing, and first == second or a cut at
        // either end makes an empty chunk. An input of n bytes gets (n + 1)(n + 2) / 2 splits, so
        // 3 bytes give 10.
        for (qsizetype second = first; second <= bytes.size(); ++second) {
            const QList<qsizetype> cuts{first, second};
            const DetectedEncoding got = detectInChunks(bytes, cuts, anselAllowed, &valid);
            QVERIFY2(got == expected, qPrintable(describe(cuts) + QStringLiteral(": got ") +
                                                 detectedEncodingKey(got)));
            QVERIFY2(valid == validUtf8, qPrintable(describe(cuts) + QStringLiteral(": UTF-8")));
        }
    }
    // Byte by byte.
    QList<qsizetype> everyByte;
    // Cuts at 1 through size - 1 make every chunk a single byte; an empty input gets no cuts and
    // one empty feed.
    for (qsizetype at = 1; at < bytes.size(); ++at)
        everyByte << at;
    QCOMPARE(detectedEncodingKey(detectInChunks(bytes, everyByte, anselAllowed)),
             detectedEncodingKey(expected));
}

// The keys are pinned exactly, because other tests compare detected encodings through these
// strings.
void TestEncodingDetection::keys_data() {
    QTest::addColumn<DetectedEncoding>("encoding");
    QTest::addColumn<QString>("key");
    using E = DetectedEncoding;
    QTest::newRow("utf-8 mark") << E::Utf8Bom << "utf-8-bom";
    QTest::newRow("utf-16le mark") << E::Utf16LeBom << "utf-16le-bom";
    QTest::newRow("utf-16be mark") << E::Utf16BeBom << "utf-16be-bom";
    QTest::newRow("utf-16le") << E::Utf16Le << "utf-16le";
    QTest::newRow("utf-16be") << E::Utf16Be << "utf-16be";
    QTest::newRow("ascii") << E::Ascii << "ascii";
    QTest::newRow("utf-8") << E::Utf8 << "utf-8";
    QTest::newRow("ansel") << E::Ansel << "ansel";
    QTest::newRow("8bit") << E::EightBit << "8bit";
}

void TestEncodingDetection::keys() {
    QFETCH(DetectedEncoding, encoding);
    QFETCH(QString, key);
    QCOMPARE(QString(detectedEncodingKey(encoding)), key);
}

// The word-at-a-time skip over plain ASCII must hand every interesting byte, and the byte after
// an open sequence, to the byte checks wherever it falls in the word.
void TestEncodingDetection::longAsciiRunsAroundTheInterestingBytes() {
    // The 37 trailing plain bytes follow the interesting bytes, and lead places 0 through 16 plain
    // bytes before them, which moves those bytes across every offset from 0 to 16.
    const QByteArray plain(37, 'a');
    struct Case {
        QByteArray middle;
        DetectedEncoding expected;
    };
    // 0xC3 before 'a' is not UTF-8 but is an ANSEL graphic byte; 0xE8 before a letter is a mark on
    // a letter; 0xE8 before a space is a mark with no letter, which gives EightBit.
    const QList<Case> cases{
        {bytesOf("\xC3\xBC"), DetectedEncoding::Utf8},
        {bytesOf("\xC3"), DetectedEncoding::Ansel},
        {bytesOf("\xE8"), DetectedEncoding::Ansel},
        {bytesOf("\xE8 "), DetectedEncoding::EightBit},
        {bytesOf("\xE2\x82\xAC"), DetectedEncoding::Utf8},
    };
    for (const Case& c : cases) {
        for (qsizetype lead = 0; lead < 17; ++lead) {
            const QByteArray bytes = plain.left(lead) + c.middle + plain;
            // A single cut at every position also splits open sequences, and separates a byte from
            // the byte that follows it, across the two feeds.
            for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
                const DetectedEncoding got = detectInChunks(bytes, {cut}, true);
                QVERIFY2(got == c.expected,
                         qPrintable(QStringLiteral("middle %1 after %2 bytes, cut at %3: got %4")
                                        .arg(QString::fromLatin1(c.middle.toHex()))
                                        .arg(lead)
                                        .arg(cut)
                                        .arg(detectedEncodingKey(got))));
            }
        }
    }
}

// Scans every high byte and compares, in ascending order, with the graphic ranges 0xA1–0xAE,
// 0xB0–0xBA, 0xBC–0xC8 and 0xCD–0xCF. The order matters, because QCOMPARE compares the lists
// element by element.
void TestEncodingDetection::anselGraphicBytes() {
    QList<int> graphic;
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        if (isAnselGraphicByte(static_cast<unsigned char>(byte)))
            graphic << byte;
    QList<int> expected;
    for (int byte = 0xA1; byte <= 0xAE; ++byte)
        expected << byte;
    for (int byte = 0xB0; byte <= 0xBA; ++byte)
        expected << byte;
    for (int byte = 0xBC; byte <= 0xC8; ++byte)
        expected << byte;
    expected << 0xCD << 0xCE << 0xCF;
    QCOMPARE(graphic, expected);
    // These four checks pin both ends of the combining-mark range: 0xE0 and 0xFE are inside it,
    // while 0xDF and 0xFF are just outside.
    QVERIFY2(!isAnselCombiningMark(0xDF), "0xDF");
    QVERIFY2(isAnselCombiningMark(0xE0), "0xE0");
    QVERIFY2(isAnselCombiningMark(0xFE), "0xFE");
    QVERIFY2(!isAnselCombiningMark(0xFF), "0xFF");
}

// Zero bytes are counted a word at a time: each must count for its own offset in the file,
// whatever offset a chunk starts at.
void TestEncodingDetection::utf16WithoutMarkAtEveryAlignment() {
    const QString text = QStringLiteral("0 HEAD\r\n1 CHAR UNICODE\r\n0 TRLR\r\n");
    for (bool little : {true, false}) {
        QByteArray bytes;
        for (QChar c : text) {
            // Every character here is ASCII, so the high byte is always zero and each code unit
            // gives one zero byte and one text byte.
            const char low = char(c.unicode() & 0xFF);
            const char high = char(c.unicode() >> 8);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        const DetectedEncoding expected =
            little ? DetectedEncoding::Utf16Le : DetectedEncoding::Utf16Be;
        for (qsizetype first = 0; first <= bytes.size(); ++first) {
            // second steps by 3, so each first cut is paired with a spread of second cuts rather
            // than with all of them.
            for (qsizetype second = first; second <= bytes.size(); second += 3) {
                const DetectedEncoding got = detectInChunks(bytes, {first, second}, true);
                QVERIFY2(got == expected,
                         qPrintable(describe({first, second}) + QStringLiteral(": got ") +
                                    detectedEncodingKey(got)));
            }
        }
    }
}

// Runs the tests without creating any application object.
QTEST_APPLESS_MAIN(TestEncodingDetection)
#include "tst_encodingdetection.moc"
