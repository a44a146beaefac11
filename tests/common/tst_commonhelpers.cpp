/*
 * Checks the shared text and date helpers through Qt Test: each _data slot builds named rows, and
 * its partner fetches them by column name and compares the helper's result with the row or with
 * Qt's own answer. The date tests tie ToDateTimeValue and FromDateTimeValue to a day count from
 * 1899-12-30 with the time of day as a fraction. They also hold the reusable EpochMsConverter and
 * DateTimeTextFormatter to exactly what their one-shot counterparts give. Tests that set the
 * default locale rely on cleanup putting C back after every test function, and the time-zone test
 * restores TZ itself through a scope guard.
 */
#include "common/DateTimeValue.h"
#include "common/TextHelpers.h"

#include <QLocale>
#include <QScopeGuard>
#include <QTest>
#include <ctime>

// QTest runs the private slots in declaration order, and calls each _data slot just before the
// slot of the same name without the suffix.
class TestCommonHelpers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs after every test function, so a locale set by one test cannot change what the next test
    // expects.
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void reusedFormatterSameTexts_data();
    void reusedFormatterSameTexts();
    void nthField_data();
    void nthField();
    void countPhrase_data();
    void countPhrase();
    void upperCaseKeepsLength();
    void upperCodeUnitIsQtsOwnForEveryUnit();
    void extension_data();
    void extension();
    void dateTimeValueRoundTrip_data();
    void dateTimeValueRoundTrip();
    void epochMsConverterAgreesWithEveryCall();
    void dateTimeText_data();
    void dateTimeText();
};

// Fields are counted from 1; zero, a negative count and a count past the last field all give an
// empty string rather than failing.
void TestCommonHelpers::nthField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << "a,b,c"
                           << "," << 1 << "a";
    QTest::newRow("middle") << "a,b,c"
                            << "," << 2 << "b";
    QTest::newRow("last") << "a,b,c"
                          << "," << 3 << "c";
    QTest::newRow("beyond") << "a,b,c"
                            << "," << 4 << "";
    QTest::newRow("zero") << "a,b,c"
                          << "," << 0 << "";
    QTest::newRow("negative") << "a,b"
                              << "," << -1 << "";
    QTest::newRow("no separator") << "abc"
                                  << "," << 1 << "abc";
    // "a," splits into "a" and an empty field, so field 2 exists and is empty, unlike the row that
    // asks for field 4 of three.
    QTest::newRow("trailing separator gives empty last") << "a,"
                                                         << "," << 2 << "";
    QTest::newRow("empty text") << ""
                                << "," << 1 << "";
    // Splitting on "(" gives "GEDCOM Files " and "*.ged)", so the second field keeps the closing
    // parenthesis.
    QTest::newRow("mask list") << "GEDCOM Files (*.ged)"
                               << "(" << 2 << "*.ged)";
}

void TestCommonHelpers::nthField() {
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(int, n);
    // Only the first character of sep is passed, because the helper takes a single QChar as its
    // separator.
    QTEST(NthField(text, sep.at(0), n), "expected");
}

// Only exactly 1 takes the singular; 0 and -1 both get the plural with an added s.
void TestCommonHelpers::countPhrase_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << qint64(0) << "0 files";
    QTest::newRow("one") << qint64(1) << "1 file";
    QTest::newRow("two") << qint64(2) << "2 files";
    QTest::newRow("minus one") << qint64(-1) << "-1 files";
}

void TestCommonHelpers::countPhrase() {
    QFETCH(qint64, n);
    QTEST(CountPhrase(n, QStringLiteral("file")), "expected");
}

void TestCommonHelpers::upperCaseKeepsLength() {
    // The sharp s is expected back unchanged while the ASCII letters are raised, so each code unit
    // maps to exactly one unit and the size cannot grow.
    const QString text = QStringLiteral("stra\u00dfe smith");
    const QString upper = UpperCodeUnits(text);
    QCOMPARE(upper.size(), text.size());
    QCOMPARE(upper, QStringLiteral("STRA\u00dfE SMITH"));
}

// Its quick way for ASCII included, one unit is upper-cased as QChar::toUpper does it.
void TestCommonHelpers::upperCodeUnitIsQtsOwnForEveryUnit() {
    // The counter is char32_t so that the loop can reach 0xFFFF and then stop; a char16_t counter
    // would wrap to 0 and never end. All 65536 units are tried, lone surrogates included.
    for (char32_t u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        // Stops at the first unit that differs and reports its hex code with both results.
        if (UpperCodeUnit(c) != c.toUpper())
            QFAIL(qPrintable(QStringLiteral("U+%1: %2, Qt gives %3")
                                 .arg(quint32(u), 4, 16, QLatin1Char('0'))
                                 .arg(UpperCodeUnit(c).unicode())
                                 .arg(c.toUpper().unicode())));
    }
}

void TestCommonHelpers::extension_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "/a/smith.ged"
                           << ".ged";
    QTest::newRow("last dot") << "/a/smith.ged.log"
                              << ".log";
    QTest::newRow("none") << "/a/smith"
                          << "";
    QTest::newRow("dot in folder only") << "/a.b/smith"
                                        << "";
    // A trailing dot gives just "." as the extension, while a dot found only in a folder name
    // gives none, so only the part after the last slash counts.
    QTest::newRow("trailing dot") << "smith."
                                  << ".";
}

void TestCommonHelpers::extension() {
    QFETCH(QString, path);
    QTEST(ExtensionOf(path), "expected");
}

// Values count days from 1899-12-30 with the time as a fraction of a day: 2020-01-01 is day 43831,
// noon adds 0.5, and 6 am on the next day gives 43832 + 6/24 = 43832.25.
void TestCommonHelpers::dateTimeValueRoundTrip_data() {
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("value");
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0)) << 0.0;
    QTest::newRow("noon 2020-01-01") << QDateTime(QDate(2020, 1, 1), QTime(12, 0)) << 43831.5;
    QTest::newRow("midnight 2020-01-01") << QDateTime(QDate(2020, 1, 1), QTime(0, 0)) << 43831.0;
    QTest::newRow("6 am 2020-01-02") << QDateTime(QDate(2020, 1, 2), QTime(6, 0)) << 43832.25;
}

void TestCommonHelpers::dateTimeValueRoundTrip() {
    QFETCH(QDateTime, dateTime);
    QFETCH(double, value);
    QCOMPARE(ToDateTimeValue(dateTime), value);
    QCOMPARE(FromDateTimeValue(value), dateTime);
    // Beyond the rows, a time carrying 890 ms must survive the round trip, so the conversion keeps
    // millisecond precision.
    const QDateTime withMs(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    QCOMPARE(FromDateTimeValue(ToDateTimeValue(withMs)), withMs);
}

// One converter through times that share a second, go back to an earlier one, cross the
// change to summer time and lie before 1970: each value as the converter-free call gives it.
void TestCommonHelpers::epochMsConverterAgreesWithEveryCall() {
    // TZ is saved first so the guard can put back the caller's value, or unset it if there was
    // none; tzset makes the C library read TZ again after each change.
    const QByteArray savedZone = qgetenv("TZ");
    const auto restoreZone = qScopeGuard([&] {
        if (savedZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", savedZone);
        tzset();
    });
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3"); // a rule, so that no zone files are needed
    tzset();
    const qint64 summerStarts = 1711846800000; // 2024-03-31 01:00 UTC
    // The list steps back and forth around second boundaries and the change to summer time. Before
    // the epoch, -1 and -1000 fall in the second just before 0 and -1001 in the one before that,
    // so rounding toward zero would group them wrongly.
    const qint64 times[] = {summerStarts - 1001,
                            summerStarts - 1000,
                            summerStarts - 1,
                            summerStarts,
                            summerStarts + 999,
                            summerStarts - 999,
                            summerStarts + 1,
                            0,
                            -1,
                            -1000,
                            -1001,
                            -86400001,
                            1700000000123,
                            1700000000999,
                            1700000001000,
                            1700000000000};
    // One converter is reused across both grids and every time, so whatever it keeps between calls
    // is exercised by each step.
    EpochMsConverter converter;
    for (TimeGrid grid : {TimeGrid::Milliseconds, TimeGrid::TwoSeconds}) {
        for (qint64 ms : times) {
            const DateTimeValue expected = DateTimeValueFromEpochMs(ms, grid);
            const DateTimeValue got = converter.value(ms, grid);
            // The message prints both values with 17 significant digits, enough to tell any two
            // doubles apart.
            QVERIFY2(got == expected,
                     qPrintable(QStringLiteral("%1 ms, %2: %3, alone %4")
                                    .arg(ms)
                                    .arg(grid == TimeGrid::TwoSeconds ? "two seconds" : "ms")
                                    .arg(got, 0, 'g', 17)
                                    .arg(expected, 0, 'g', 17)));
        }
    }
    // The rule took: the hour before the change is an hour from the one after it.
    QCOMPARE(qRound((DateTimeValueFromEpochMs(summerStarts) -
                     DateTimeValueFromEpochMs(summerStarts - 1000)) *
                    24),
             1);
}

// Expected texts are the short date and, unless the time is exactly midnight, a space and the long
// time; en_US puts a narrow no-break space, U+202F, before PM.
void TestCommonHelpers::dateTimeText_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");
    const QDateTime afternoon(QDate(2020, 1, 2), QTime(13, 4, 5));
    const QDateTime midnight(QDate(2020, 1, 2), QTime(0, 0));
    QTest::newRow("en_US afternoon") << "en_US" << afternoon << "1/2/20 1:04:05\u202fPM";
    QTest::newRow("en_US midnight") << "en_US" << midnight << "1/2/20";
    QTest::newRow("de_DE afternoon") << "de_DE" << afternoon << "02.01.20 13:04:05";
    QTest::newRow("de_DE midnight") << "de_DE" << midnight << "02.01.20";
}

void TestCommonHelpers::reusedFormatterSameTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("en_US") << "en_US";
    QTest::newRow("de_DE") << "de_DE";
}

// One formatter for a whole run keeps texts it made; every text equals a fresh one's, whatever
// came before: the same second on another day, fractions of a second, midnight, the same value
// again right after it.
void TestCommonHelpers::reusedFormatterSameTexts() {
    QFETCH(QString, locale);
    // The locale is set before the formatter exists and before any text is made, so both sides
    // work with the same default locale.
    QLocale::setDefault(QLocale(locale));
    const QList<QDateTime> times = {
        {QDate(2020, 1, 2), QTime(13, 4, 5)},      {QDate(2021, 6, 7), QTime(13, 4, 5)},
        {QDate(2021, 6, 7), QTime(13, 4, 5, 250)}, {QDate(2021, 6, 7), QTime(0, 0)},
        {QDate(2021, 6, 7), QTime(13, 4, 6)},      {QDate(2020, 1, 2), QTime(13, 4, 5)},
        {QDate(2019, 12, 31), QTime(23, 59, 58)},  {QDate(2020, 1, 2), QTime(0, 0, 1)},
        {QDate(2020, 1, 2), QTime(0, 0, 1)},       {QDate(2020, 1, 2), QTime(0, 0)},
        {QDate(2020, 1, 2), QTime(0, 0)},          {QDate(2020, 1, 3), QTime(0, 0)},
        {QDate(2021, 6, 7), QTime(13, 4, 5, 250)}, {QDate(2021, 6, 7), QTime(13, 4, 5, 250)},
        {QDate(2021, 6, 7), QTime(13, 4, 5, 251)},
    };
    DateTimeTextFormatter formatter;
    for (const QDateTime& when : times) {
        const DateTimeValue value = ToDateTimeValue(when);
        // Each text is compared right after the formatter makes it, so a text left over from the
        // previous value fails at the value where it appears.
        QCOMPARE(formatter.text(value), DateTimeText(value));
    }
}

void TestCommonHelpers::dateTimeText() {
    QFETCH(QString, locale);
    QFETCH(QDateTime, dateTime);
    QLocale::setDefault(QLocale(locale));
    const QString text = DateTimeText(ToDateTimeValue(dateTime));
    QFETCH(QString, expected);
    // The helper's time format must not contain 't', the time-zone field of Qt format strings, so
    // the texts carry no zone name.
    const QString timeFormat = LongTimeFormatWithoutZone(QLocale());
    QVERIFY2(!timeFormat.contains(QLatin1Char('t')), qPrintable(timeFormat));
    // The expected text is rebuilt from QLocale here, so this check follows whatever locale data
    // are installed. The fixed text in the row is compared only after U+202F and plain spaces are
    // made equal, as locale data differ in which one they use.
    QString composed = QLocale().toString(dateTime.date(), QLocale::ShortFormat);
    if (dateTime.time() != QTime(0, 0))
        composed += QLatin1Char(' ') + QLocale().toString(dateTime.time(), timeFormat);
    QCOMPARE(text, composed);
    QCOMPARE(QString(text).replace(QChar(0x202f), QLatin1Char(' ')),
             QString(expected).replace(QChar(0x202f), QLatin1Char(' ')));
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, so the tests run without any GUI.
QTEST_GUILESS_MAIN(TestCommonHelpers)
#include "tst_commonhelpers.moc"
