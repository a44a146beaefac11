/*
 * Checks judgeDeclaredCharset, which sets the character set a file declares against the encoding
 * found in its bytes, and anselAllowedFor. verdict_data generates every table name against every
 * detected encoding, deriving the expected mismatch flag from each line's consistent keys and the
 * expected message from family. It then adds unknown names, a missing declaration and two rows
 * whose texts are written out in full. verdict compares the flag and, only when a text is
 * expected, the text itself.
 */
#include "gedcom/CharsetVerdict.h"

#include <QTest>

// Registering these types lets QTest columns hold the enum and the optional string.
Q_DECLARE_METATYPE(DetectedEncoding)
Q_DECLARE_METATYPE(std::optional<QString>)

class TestCharsetVerdict : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdict_data();
    void verdict();
    void anselAllowed_data();
    void anselAllowed();
};

namespace {

// All nine encodings, so each table line and each unknown name is tried against every one of them.
const QList<DetectedEncoding> kEveryEncoding = {
    DetectedEncoding::Utf8Bom, DetectedEncoding::Utf16LeBom, DetectedEncoding::Utf16BeBom,
    DetectedEncoding::Utf16Le, DetectedEncoding::Utf16Be,    DetectedEncoding::Ascii,
    DetectedEncoding::Utf8,    DetectedEncoding::Ansel,      DetectedEncoding::EightBit};

// How each detected encoding is named in a verdict.
QString family(DetectedEncoding encoding) {
    // Works from the key, so the forms with and without a mark share one family name; any key not
    // matched here, such as 8bit, is named 8-bit.
    const QString key = detectedEncodingKey(encoding);
    if (key.startsWith(QLatin1String("utf-16")))
        return QStringLiteral("UTF-16");
    if (key.startsWith(QLatin1String("utf-8")))
        return QStringLiteral("UTF-8");
    if (key == QLatin1String("ascii"))
        return QStringLiteral("ASCII");
    if (key == QLatin1String("ansel"))
        return QStringLiteral("ANSEL");
    return QStringLiteral("8-bit");
}

} // namespace

// The whole table: each declared name against every detected encoding, with the detected
// encodings that the name is consistent with written out by their keys.
void TestCharsetVerdict::verdict_data() {
    QTest::addColumn<std::optional<QString>>("declared");
    QTest::addColumn<DetectedEncoding>("detected");
    QTest::addColumn<bool>("mismatch");
    QTest::addColumn<std::optional<QString>>("text");

    // Each line lists keys rather than enum values, so the expected results also depend on
    // detectedEncodingKey's spelling.
    struct Line {
        const char* declared;
        QStringList consistentKeys;
    };
    const QStringList utf16 = {QStringLiteral("utf-16le-bom"), QStringLiteral("utf-16be-bom"),
                               QStringLiteral("utf-16le"), QStringLiteral("utf-16be")};
    // Names vary in case and "Ansel " has a trailing space, so known names must match whatever
    // their case and trailing spaces; each 8-bit code page also accepts ascii and ansel bytes.
    const QList<Line> table = {
        {"ASCII", {QStringLiteral("ascii")}},
        {"ascii", {QStringLiteral("ascii")}},
        {"ANSEL", {QStringLiteral("ascii"), QStringLiteral("ansel")}},
        {"Ansel ", {QStringLiteral("ascii"), QStringLiteral("ansel")}},
        {"ANSI", {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"IBMPC", {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"MACINTOSH", {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"WINDOWS-1252",
         {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"windows-1250",
         {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"CP1252", {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"ISO-8859-1", {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"IBM850", {QStringLiteral("ascii"), QStringLiteral("8bit"), QStringLiteral("ansel")}},
        {"UTF-8", {QStringLiteral("ascii"), QStringLiteral("utf-8"), QStringLiteral("utf-8-bom")}},
        {"utf8", {QStringLiteral("ascii"), QStringLiteral("utf-8"), QStringLiteral("utf-8-bom")}},
        {"UNICODE", utf16},
        {"UTF-16", utf16},
    };
    for (const Line& line : table) {
        const QString declared = QString::fromLatin1(line.declared);
        for (DetectedEncoding detected : kEveryEncoding) {
            const QString key = detectedEncodingKey(detected);
            const bool ok = line.consistentKeys.contains(key);
            std::optional<QString> text;
            // Only a mismatch carries a text, and it uses the trimmed name, so "Ansel " appears in
            // it as "Ansel".
            if (!ok)
                text = QStringLiteral("Declared %1, but the bytes are %2.")
                           .arg(declared.trimmed(), family(detected));
            QTest::addRow("%s over %s", line.declared, qPrintable(key))
                << std::optional<QString>(declared) << detected << !ok << text;
        }
    }
    // Unknown names are a mismatch against every encoding, plain ASCII included, and the message
    // quotes the name untrimmed; an empty string counts as unknown, as do a near miss and a bare
    // number.
    for (const char* unknown : {"\xC3\xA9", "UTF-32", "", "ANSELL", "1252"}) {
        const QString declared = QString::fromUtf8(unknown);
        for (DetectedEncoding detected : kEveryEncoding)
            QTest::addRow("unknown \"%s\" over %s", unknown,
                          qPrintable(QString(detectedEncodingKey(detected))))
                << std::optional<QString>(declared) << detected << true
                << std::optional<QString>(
                       QStringLiteral("Declared character set \"%1\" is not a known name.")
                           .arg(declared));
    }
    // A missing declaration is never a mismatch and carries no text.
    for (DetectedEncoding detected : kEveryEncoding)
        QTest::addRow("nothing over %s", qPrintable(QString(detectedEncodingKey(detected))))
            << std::optional<QString>() << detected << false << std::optional<QString>();

    // The texts as users see them, character for character.
    QTest::newRow("ANSEL over UTF-8 with a mark")
        << std::optional<QString>(QStringLiteral("ANSEL")) << DetectedEncoding::Utf8Bom << true
        << std::optional<QString>(QStringLiteral("Declared ANSEL, but the bytes are UTF-8."));
    QTest::newRow("stray byte") << std::optional<QString>(QStringLiteral("X"))
                                << DetectedEncoding::Ascii << true
                                << std::optional<QString>(QStringLiteral(
                                       "Declared character set \"X\" is not a known name."));
}

void TestCharsetVerdict::verdict() {
    QFETCH(std::optional<QString>, declared);
    QFETCH(DetectedEncoding, detected);
    QFETCH(bool, mismatch);
    QFETCH(std::optional<QString>, text);

    const CharsetVerdict got = judgeDeclaredCharset(declared, detected);
    QCOMPARE(got.mismatch, mismatch);
    // Presence is compared first, so *got.text is read only when a text is expected and the result
    // has one.
    QCOMPARE(got.text.has_value(), text.has_value());
    if (text)
        QCOMPARE(*got.text, *text);
}

// Only a missing declaration or ANSEL in either case allows ANSEL; an empty declared string does
// not count as missing.
void TestCharsetVerdict::anselAllowed_data() {
    QTest::addColumn<std::optional<QString>>("declared");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("nothing") << std::optional<QString>() << true;
    QTest::newRow("ANSEL") << std::optional<QString>(QStringLiteral("ANSEL")) << true;
    QTest::newRow("ansel") << std::optional<QString>(QStringLiteral("ansel")) << true;
    QTest::newRow("ANSI") << std::optional<QString>(QStringLiteral("ANSI")) << false;
    QTest::newRow("UTF-8") << std::optional<QString>(QStringLiteral("UTF-8")) << false;
    QTest::newRow("empty") << std::optional<QString>(QString()) << false;
}

void TestCharsetVerdict::anselAllowed() {
    QFETCH(std::optional<QString>, declared);
    QFETCH(bool, allowed);
    QCOMPARE(anselAllowedFor(declared), allowed);
}

// QTEST_APPLESS_MAIN runs the tests without creating an application object.
QTEST_APPLESS_MAIN(TestCharsetVerdict)
#include "tst_charsetverdict.moc"
