/*
 * Checks how found-file rows become lines of text in the TSV, CSV, JSON and NUL-separated formats.
 * Row builds a FoundFile with fixed values. The tests hand it to FormatRow, which makes the line
 * for one row, and to RowWriter::append, which adds to a buffer and must produce the same bytes as
 * FormatRow. The field helpers EscapeTsvField, UnescapeTsvField, EscapeForTerminal and
 * EscapeCsvField are checked on their own, and FirstRawControl scans output for bytes a terminal
 * would act on. TZ is UTC by default; isoDates sets its own zone per row and restores UTC.
 */
#include "common/DateTimeValue.h"
#include "platform/NativePath.h"
#include "rows/RowFormat.h"
#include "rows/TextEscaping.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <ctime>

namespace {
// A name from its bytes, as the program decodes names.
QString Name(const QByteArray& bytes) {
    // Tests that need a name with a stray byte such as 0xff build it here, so the escaping
    // functions see exactly what DecodeNativePath makes of those bytes.
    return DecodeNativePath(bytes);
}

// Every text column is filled, and size and modified date are given both as text and as a raw
// number, so a test changes only the fields it is about. The log file date keeps the default a
// FoundFile has.
FoundFile Row(const QString& name, const QString& path = QStringLiteral("/fam/")) {
    FoundFile f;
    f.Name = name;
    f.Path = path;
    f.Size = QStringLiteral("1 KB");
    f.SizeRaw = 40;
    f.DateModified = QStringLiteral("01/05/2024 13:02:04");
    f.DateModifiedRaw = 45413.543101851855;
    f.Type = QStringLiteral("GEDCOM 5.5");
    f.Program = QStringLiteral("---");
    f.Dest = QStringLiteral("---");
    f.Char = QStringLiteral("---");
    f.BOM = QStringLiteral("---");
    return f;
}

// The first byte that a terminal would take as a control, or -1. Only ASCII controls and C1
// characters (UTF-8 C2 80..C2 9F) and stray bytes 80..9F count; line ends are allowed.
int FirstRawControl(const QByteArray& bytes) {
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b < 0x20 && b != '\n' && b != '\0') || b == 0x7F)
            return int(i);
        // Any 0xC2 whose next byte is at most 0x9F is reported; this covers the two-byte UTF-8
        // form of every C1 character.
        if (b == 0xC2 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) <= 0x9F)
            return int(i);
        // A byte in 80..9F is reported only when the byte before it is below 0xC2. So a
        // continuation byte right after a lead byte of C2 or above, such as the 85 in C3 85, is
        // not reported.
        if (b >= 0x80 && b <= 0x9F && (i == 0 || static_cast<unsigned char>(bytes[i - 1]) < 0xC2))
            return int(i);
    }
    return -1;
}
} // namespace

class TestRowFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tsvEscape_data();
    void tsvEscape();
    void tsvDistinguishesLookAlikes();
    void tsvRowKeepsColumns();
    void rowWriterMatchesFormatRow_data();
    void rowWriterMatchesFormatRow();
    void rowWriterFindsEveryUnitToEscape_data();
    void rowWriterFindsEveryUnitToEscape();
    void terminalEscape_data();
    void terminalEscape();
    void csvField_data();
    void csvField();
    void csvBytesColumns();
    void jsonStaysValidAndCarriesBytes_data();
    void jsonStaysValidAndCarriesBytes();
    void isoDates_data();
    void isoDates();
    void nulSeparatedPaths();
    void sizeTextMadeWhenWritten_data();
    void sizeTextMadeWhenWritten();
};

void TestRowFormat::initTestCase() {
    // The ISO tests pick their own zones; nothing here reads the user's settings.
    qputenv("TZ", "UTC");
    // tzset makes the C library read TZ again; without it, the changed variable would not affect
    // local time conversions in this process.
    tzset();
}

void TestRowFormat::tsvEscape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("expected");
    const QString esc(QChar(0x1B));
    QTest::newRow("plain") << "smith.ged" << false << "smith.ged";
    QTest::newRow("backslash") << "a\\b" << false << "a\\\\b";
    QTest::newRow("backslash t") << "back\\tslash" << false << "back\\\\tslash";
    QTest::newRow("tab") << "a\tb" << false << "a\\tb";
    QTest::newRow("line ends") << "a\r\nb" << false << "a\\r\\nb";
    QTest::newRow("stray byte") << Name("a\xff"
                                        "b")
                                << false << "a\\xffb";
    QTest::newRow("cut sequence") << Name("\xc3") << false << "\\xc3";
    QTest::newRow("esc in a pipe") << esc + "[31m" << false << esc + "[31m";
    QTest::newRow("esc on a terminal") << esc + "[31m" << true << "\\x1b[31m";
    QTest::newRow("bel and del on a terminal") << QString("a\a\x7f") << true << "a\\x07\\x7f";
    QTest::newRow("c1 on a terminal") << QString(QChar(0x9B)) + "2J" << true << "\\u009b2J";
    QTest::newRow("c1 in a pipe") << QString(QChar(0x85)) << false << QString(QChar(0x85));
    QTest::newRow("non-ascii kept")
        << QString::fromUtf8("Müller 😀") << true << QString::fromUtf8("Müller 😀");
    QTest::newRow("lone high surrogate")
        << QString(QChar(0xD800)) << false << QString(QChar(0xFFFD));
}

void TestRowFormat::tsvEscape() {
    QFETCH(QString, text);
    QFETCH(bool, terminal);
    QFETCH(QString, expected);
    const QString field = EscapeTsvField(text, terminal);
    QCOMPARE(field, expected);
    // The lone surrogate row is left out of the round trip, because U+FFFD does not read back as
    // the surrogate. Every other field must unescape to the same text and to the same native
    // bytes.
    if (!text.contains(QChar(0xD800))) {
        const QString back = UnescapeTsvField(field);
        QVERIFY2(back == text, qPrintable(QStringLiteral("reads back as \"%1\"").arg(back)));
        QCOMPARE(EncodeNativePath(back), EncodeNativePath(text));
    }
}

void TestRowFormat::tsvDistinguishesLookAlikes() {
    // Escaping must keep apart texts that would look alike once written: a literal backslash-t
    // against a real tab, and the four characters backslash x f f against a stray 0xff byte.
    // Doubling the backslash is what separates them.
    const QString written = EscapeTsvField(QStringLiteral("back\\tslash.ged"), false);
    const QString real = EscapeTsvField(QStringLiteral("back\tslash.ged"), false);
    QVERIFY2(written != real, qPrintable(written));
    const QString escapeLike = EscapeTsvField(QStringLiteral("\\xff"), false);
    const QString strayByte = EscapeTsvField(Name("\xff"), false);
    QVERIFY2(escapeLike != strayByte, qPrintable(escapeLike));
}

void TestRowFormat::tsvRowKeepsColumns() {
    // Tabs and line ends inside Name and Program must not add columns or lines. The row keeps 13
    // fields, with Name first and Program tenth, and each unescapes to its value.
    FoundFile f = Row(QStringLiteral("a\tb\nc.ged"));
    f.Program = QStringLiteral("X\tY\r\nZ");
    const QByteArray line = FormatRow(f, RowFormat::Tsv, false);
    QVERIFY2(line.endsWith('\n'), line.constData());
    QCOMPARE(line.count('\n'), 1);
    const QList<QByteArray> fields = line.chopped(1).split('\t');
    QCOMPARE(fields.size(), 13);
    QCOMPARE(UnescapeTsvField(QString::fromUtf8(fields[0])), f.Name);
    QCOMPARE(UnescapeTsvField(QString::fromUtf8(fields[9])), f.Program);
}

void TestRowFormat::rowWriterMatchesFormatRow_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<bool>("terminal");
    // Every format is covered, and TSV a second time on a terminal, where more characters are
    // escaped.
    QTest::newRow("tsv") << int(RowFormat::Tsv) << false;
    QTest::newRow("tsv on a terminal") << int(RowFormat::Tsv) << true;
    QTest::newRow("csv") << int(RowFormat::Csv) << false;
    QTest::newRow("json") << int(RowFormat::Json) << false;
    QTest::newRow("nul-separated") << int(RowFormat::NulSeparatedPaths) << false;
}

// Rows written one after another into one buffer: each as FormatRow makes it alone, also when
// a raw date repeats or changes back (the writer keeps the last texts it made).
void TestRowFormat::rowWriterMatchesFormatRow() {
    QFETCH(int, format);
    QFETCH(bool, terminal);
    // The rows exercise the texts the writer remembers. a and b share dates. logged adds a log
    // date, the largest qint64 size, and non-ASCII name and path. c returns to the first dates
    // with no log. escaped has a zero date and size plus characters each format must escape.
    // negative has a negative date and size.
    std::vector<FoundFile> rows;
    rows.push_back(Row(QStringLiteral("a.ged")));
    rows.push_back(Row(QStringLiteral("b.ged"))); // the same dates as the row before
    FoundFile logged =
        Row(QString::fromUtf8("M\u00fcller \U0001F600.ged"), QString::fromUtf8("/f\u00e9/\u00e5/"));
    logged.LogFileDate = QStringLiteral("01/05/2024 13:02:05");
    logged.LogFileDateRaw = 45413.54311342593;
    logged.SizeRaw = 9223372036854775807LL;
    logged.Size = QStringLiteral("9,007,199,254,740,992 KB");
    rows.push_back(logged);
    rows.push_back(Row(QStringLiteral("c.ged"))); // back to the first dates, no log
    FoundFile escaped = Row(Name("a\tb\xff\x1b.ged"), Name("/x\\y/"));
    escaped.DateModifiedRaw = 0;
    escaped.Program = QString(QChar(0xD800)) + QString(QChar(0x9B)) + "P\r\n";
    escaped.Dest = QString::fromUtf8("\u00e9\x7f");
    escaped.SizeRaw = 0;
    rows.push_back(escaped);
    FoundFile negative = Row(QStringLiteral("old.ged"));
    negative.DateModifiedRaw = -1.25;
    negative.SizeRaw = -1;
    rows.push_back(negative);

    RowWriter writer(RowFormat(format), terminal);
    QByteArray written;
    QByteArray expected;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Only the bytes this append added are compared with FormatRow, so each row is judged
        // apart from the rows before it; the whole buffer is compared once more at the end.
        const qsizetype before = written.size();
        writer.append(written, rows[r]);
        const QByteArray alone = FormatRow(rows[r], RowFormat(format), terminal);
        QVERIFY2(written.sliced(before) == alone,
                 qPrintable(QStringLiteral("row %1: written \"%2\", alone \"%3\"")
                                .arg(r)
                                .arg(QString::fromUtf8(written.sliced(before).toPercentEncoding()),
                                     QString::fromUtf8(alone.toPercentEncoding()))));
        expected += alone;
    }
    QCOMPARE(written, expected);
}

// Each unit that a TSV field must not carry as it is, at every place of a field long enough to
// be looked at in blocks, and in the last field of a row: written as FormatRow writes it.
void TestRowFormat::rowWriterFindsEveryUnitToEscape_data() {
    QTest::addColumn<char16_t>("unit");
    QTest::addColumn<bool>("terminal");
    // The list mixes units that need escaping with units that are not controls, such as e acute,
    // tilde and space. Each is compared with FormatRow either way, so a writer that misses a unit
    // or escapes one too many fails.
    const std::pair<const char*, char16_t> units[] = {
        {"tab", u'\t'},         {"unit separator", 0x1F},
        {"backslash", u'\\'},   {"DEL", 0x7F},
        {"C1", 0x9B},           {"e acute", 0xE9},
        {"stray byte", 0xDCFF}, {"high surrogate", 0xD83D},
        {"BOM", 0xFEFF},        {"last printable", u'~'},
        {"space", u' '}};
    for (const auto& [label, unit] : units)
        for (bool terminal : {false, true})
            QTest::addRow("%s%s", label, terminal ? ", terminal" : "") << unit << terminal;
}

void TestRowFormat::rowWriterFindsEveryUnitToEscape() {
    QFETCH(char16_t, unit);
    QFETCH(bool, terminal);
    const QString plain = QStringLiteral("abcdefghijklmnopqrs"); // two blocks of eight and three
    // Putting the unit at each of the 19 positions covers the start, the end, every place in both
    // full blocks of eight, and the three-unit tail.
    for (qsizetype at = 0; at < plain.size(); ++at) {
        QString field = plain;
        field[at] = QChar(unit);
        // Column 0 puts the field in Path, column 1 in BOM, the last field of the row. The buffer
        // starts with "before", so append must add to existing bytes and keep them.
        for (int column : {0, 1}) {
            FoundFile row = Row(QStringLiteral("plain.ged"));
            (column == 0 ? row.Path : row.BOM) = field;
            RowWriter writer(RowFormat::Tsv, terminal);
            QByteArray written = "before";
            writer.append(written, row);
            const QByteArray alone = FormatRow(row, RowFormat::Tsv, terminal);
            QVERIFY2(written == "before" + alone,
                     qPrintable(QStringLiteral("unit at %1 in the %2: written \"%3\", alone \"%4\"")
                                    .arg(at)
                                    .arg(column == 0 ? "path" : "last field",
                                         QString::fromUtf8(written.toPercentEncoding()),
                                         QString::fromUtf8(alone.toPercentEncoding()))));
        }
    }
}

void TestRowFormat::terminalEscape_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("esc") << QString("a\x1b]0;title\a") << "a\\x1b]0;title\\x07";
    QTest::newRow("line ends and tab") << QString("a\r\n\tb") << "a\\x0d\\x0a\\x09b";
    QTest::newRow("del") << QString("\x7f") << "\\x7f";
    QTest::newRow("c1 csi") << QString(QChar(0x9B)) << "\\u009b";
    QTest::newRow("stray byte 9b") << Name("\x9b") << "\\x9b";
    QTest::newRow("backslash kept") << "C:\\x"
                                    << "C:\\x";
    QTest::newRow("letters kept") << QString::fromUtf8("Åsa ü") << QString::fromUtf8("Åsa ü");
}

void TestRowFormat::terminalEscape() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const QString shown = EscapeForTerminal(text);
    QCOMPARE(shown, expected);
    // The escaped result, as UTF-8, must hold no byte that FirstRawControl would report.
    QCOMPARE(FirstRawControl(shown.toUtf8()), -1);
}

void TestRowFormat::csvField_data() {
    // CSV quotes a field holding a comma, a quote or a line end and doubles inner quotes; on a
    // terminal the line end is spelled \x0a instead. A stray byte becomes U+FFFD here, while the
    // exact bytes go in the NameBytes and PathBytes columns checked in csvBytesColumns.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "a.ged" << false << "a.ged";
    QTest::newRow("comma and quote") << "a,\"b\".ged" << false << "\"a,\"\"b\"\".ged\"";
    QTest::newRow("line end") << "a\nb" << false << "\"a\nb\"";
    QTest::newRow("line end on a terminal") << "a\nb" << true << "a\\x0ab";
    QTest::newRow("stray byte") << Name("a\xff") << false << QString("a") + QChar(0xFFFD);
    QTest::newRow("esc on a terminal") << QString("\x1b[2J") << true << "\\x1b[2J";
}

void TestRowFormat::csvField() {
    QFETCH(QString, text);
    QFETCH(bool, terminal);
    QTEST(EscapeCsvField(text, terminal), "expected");
}

void TestRowFormat::csvBytesColumns() {
    // NameBytes and PathBytes are empty when name and path are valid UTF-8. Otherwise they hold
    // the Base64 of the raw bytes as fields 13 and 14 of 15, while the rest of the row stays valid
    // UTF-8.
    const QByteArray header = RowFormatHeader(RowFormat::Csv);
    QVERIFY2(header.endsWith(",BOM,NameBytes,PathBytes\n"), header.constData());
    const QByteArray plain = FormatRow(Row(QStringLiteral("a.ged")), RowFormat::Csv, false);
    QVERIFY2(plain.endsWith(",---,,\n"), plain.constData());
    const QByteArray name("a\xff\xfe.ged");
    const QByteArray path("/f\xe9/");
    const QByteArray lossy = FormatRow(Row(Name(name), Name(path)), RowFormat::Csv, false);
    const QList<QByteArray> fields = lossy.trimmed().split(',');
    QCOMPARE(fields.size(), 15);
    QCOMPARE(QByteArray::fromBase64(fields[13]), name);
    QCOMPARE(QByteArray::fromBase64(fields[14]), path);
    QVERIFY2(QString::fromUtf8(lossy).toUtf8() == lossy, "the row is not valid UTF-8");
}

void TestRowFormat::jsonStaysValidAndCarriesBytes_data() {
    // lossy marks rows whose name or path bytes are not valid UTF-8, and only those may carry
    // NameBytes or PathBytes. The controls row is valid UTF-8, so it needs no bytes fields, though
    // its controls must still be escaped in the JSON text.
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("lossy");
    QTest::newRow("utf-8") << QByteArray("M\xc3\xbcller.ged") << QByteArray("/fam/") << false;
    QTest::newRow("stray byte in the name")
        << QByteArray("a\xff.ged") << QByteArray("/fam/") << true;
    QTest::newRow("latin-1 folder") << QByteArray("a.ged") << QByteArray("/f\xe9/") << true;
    QTest::newRow("controls") << QByteArray("\x1b[31m\x7f\xc2\x9b.ged") << QByteArray("/fam/")
                              << false;
}

void TestRowFormat::jsonStaysValidAndCarriesBytes() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, path);
    QFETCH(bool, lossy);
    FoundFile f = Row(Name(name), Name(path));
    // Program gets a lone surrogate and an escape character. The line must stay valid UTF-8 with
    // no raw control, and parsing must give back U+FFFD, then P, then the escape character.
    f.Program = QString(QChar(0xD800)) + "P\x1b";
    const QByteArray line = FormatRow(f, RowFormat::Json, false);
    QVERIFY2(line.endsWith('\n'), line.constData());
    QCOMPARE(line.count('\n'), 1);
    QVERIFY2(QString::fromUtf8(line).toUtf8() == line, "the line is not valid UTF-8");
    QCOMPARE(FirstRawControl(line.chopped(1)), -1);
    QJsonParseError error;
    const QJsonObject row = QJsonDocument::fromJson(line, &error).object();
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    QCOMPARE(row.value("Program").toString(), QString(QChar(0xFFFD)) + "P\x1b");
    const bool carriesBytes = row.contains("NameBytes") || row.contains("PathBytes");
    QVERIFY2(carriesBytes == lossy,
             qPrintable(QStringLiteral("lossy %1, but NameBytes or PathBytes %2: %3")
                            .arg(lossy ? "yes" : "no", carriesBytes ? "given" : "missing",
                                 QString::fromUtf8(line))));
    // Where no bytes field is given, the UTF-8 of the text field must already be the original
    // bytes, so either way name and path come back exactly.
    const QByteArray nameBytes =
        row.contains("NameBytes")
            ? QByteArray::fromBase64(row.value("NameBytes").toString().toLatin1())
            : row.value("Name").toString().toUtf8();
    const QByteArray pathBytes =
        row.contains("PathBytes")
            ? QByteArray::fromBase64(row.value("PathBytes").toString().toLatin1())
            : row.value("Path").toString().toUtf8();
    QCOMPARE(nameBytes, name);
    QCOMPARE(pathBytes, path);
    QCOMPARE(row.value("SizeRaw").toInteger(), 40);
    // The number the TSV text and the table's raw cell state, not a finer one.
    QCOMPARE(row.value("DateModifiedRaw").toDouble(), 45413.5431018519);
    QVERIFY2(row.value("LogFileDateISO").isNull(), "no log date must give null");
    QVERIFY2(row.value("DateModifiedISO").isString(), "the modified date is missing");
}

void TestRowFormat::isoDates_data() {
    // Each row names a zone and a local time. The expected text carries the zone's offset for that
    // moment: summer and winter in one zone differ, a half-hour offset is kept, and milliseconds
    // appear only when nonzero.
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("local");
    QTest::addColumn<QString>("expected");
    QTest::newRow("summer in Berlin")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 5, 1), QTime(13, 2, 4))
        << "2024-05-01T13:02:04+02:00";
    QTest::newRow("winter in Berlin")
        << QByteArray("Europe/Berlin") << QDateTime(QDate(2024, 1, 15), QTime(8, 0, 0))
        << "2024-01-15T08:00:00+01:00";
    QTest::newRow("utc") << QByteArray("UTC") << QDateTime(QDate(2020, 2, 29), QTime(23, 59, 59))
                         << "2020-02-29T23:59:59+00:00";
    QTest::newRow("new york, milliseconds")
        << QByteArray("America/New_York") << QDateTime(QDate(2023, 7, 4), QTime(9, 30, 0, 250))
        << "2023-07-04T09:30:00.250-04:00";
    QTest::newRow("half-hour zone")
        << QByteArray("Asia/Kolkata") << QDateTime(QDate(2022, 3, 1), QTime(12, 0))
        << "2022-03-01T12:00:00+05:30";
}

void TestRowFormat::isoDates() {
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, local);
    // TZ is set and tzset called inside the test, so ToDateTimeValue and IsoDateTimeText both work
    // in this row's zone. UTC is set back before the zero check so later rows and tests do not
    // inherit the zone.
    qputenv("TZ", zone);
    tzset();
    const double value = ToDateTimeValue(local);
    QTEST(IsoDateTimeText(value), "expected");
    FoundFile f = Row(QStringLiteral("a.ged"));
    f.DateModifiedRaw = value;
    f.LogFileDateRaw = value;
    // The JSON row must give the same ISO text for the modified date and the log date as
    // IsoDateTimeText does alone.
    const QJsonObject row = QJsonDocument::fromJson(FormatRow(f, RowFormat::Json, false)).object();
    QTEST(row.value("DateModifiedISO").toString(), "expected");
    QTEST(row.value("LogFileDateISO").toString(), "expected");
    qputenv("TZ", "UTC");
    tzset();
    QVERIFY2(IsoDateTimeText(0).isNull(), "0 stands for no date");
}

void TestRowFormat::nulSeparatedPaths() {
    const QByteArray name("a\xff\nb.ged");
    const FoundFile f = Row(Name(name), Name("/f\xe9/"));
    // The path and name are joined directly, since the path ends with a slash, and a NUL follows.
    // Raw bytes, even a newline, pass unchanged, and there is no header.
    QCOMPARE(FormatRow(f, RowFormat::NulSeparatedPaths, false),
             QByteArray("/f\xe9/") + name + QByteArray(1, '\0'));
    QVERIFY2(RowFormatHeader(RowFormat::NulSeparatedPaths).isEmpty(), "a header line");
    // On a terminal, the same row shows the stray bytes and the newline as \x escapes, still
    // ending with a NUL.
    const QByteArray shown = FormatRow(f, RowFormat::NulSeparatedPaths, true);
    QCOMPARE(shown, QByteArray("/f\\xe9/a\\xff\\x0ab.ged") + QByteArray(1, '\0'));
}

void TestRowFormat::sizeTextMadeWhenWritten_data() {
    QTest::addColumn<int>("format");
    QTest::newRow("tsv") << int(RowFormat::Tsv);
    QTest::newRow("csv") << int(RowFormat::Csv);
    QTest::newRow("json") << int(RowFormat::Json);
}

// A row from the walk carries its size as a number only: every format writes the text the
// table shows for it, the same as for a row that carries the text, and the row writer agrees.
void TestRowFormat::sizeTextMadeWhenWritten() {
    QFETCH(int, format);
    FoundFile bare = Row(QStringLiteral("a.ged"));
    // 1048577 bytes is 1024 KB and one byte, and the expected text is 1,025 KB, so a partial KB
    // counts as a whole one. In the same way, Row's 40 bytes show as 1 KB.
    bare.SizeRaw = 1048577;
    bare.Size = QString();
    FoundFile made = bare;
    made.Size = QStringLiteral("1,025 KB");
    const QByteArray expected = FormatRow(made, RowFormat(format), false);
    QVERIFY2(expected.contains("1,025 KB"), expected.constData());
    // The row without size text must write the same bytes as the one that carries it, through
    // FormatRow here and through RowWriter below.
    QCOMPARE(FormatRow(bare, RowFormat(format), false), expected);
    RowWriter writer(RowFormat(format), false);
    QByteArray written;
    writer.append(written, bare);
    QCOMPARE(written, expected);
}

QTEST_GUILESS_MAIN(TestRowFormat)
#include "tst_rowformat.moc"
