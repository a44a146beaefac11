/*
 * Tests the number helpers behind raw result cells. ReadBackValue gives the number that a value's
 * GeneralNumberText reads back as through RawCellNumber. ReadBackMemo must return what
 * ReadBackValue returns, bit for bit. OrderKey turns doubles into unsigned keys that order as the
 * numbers do. RawCellCount reads a whole byte count from a text. cleanup sets the default locale
 * back to C after each test function so no locale carries over.
 */
#include "common/NumberText.h"
#include "results/RawNumbers.h"

#include <QRandomGenerator>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

class TestRawNumbers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanup() { QLocale::setDefault(QLocale::c()); }
    void readBackIsTheTextsNumber_data();
    void readBackIsTheTextsNumber();
    void readBackKeepsTheText();
    void readBackMemoGivesWhatReadBackGives();
    void orderKeysOrderAsNumbers_data();
    void orderKeysOrderAsNumbers();
    void rawCellCount_data();
    void rawCellCount();
};

void TestRawNumbers::readBackIsTheTextsNumber_data() {
    QTest::addColumn<double>("value");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("minus zero") << -0.0;
    QTest::newRow("noon") << 43831.5;
    // 1/86400 is one second when a whole number counts one day, as the row names take it.
    QTest::newRow("one second past midnight") << 43831 + 1 / 86400.0;
    // These rows carry more significant digits than the text keeps, so the kept number can differ
    // from the value.
    QTest::newRow("past fifteen digits") << 43831.1234567890123;
    QTest::newRow("before 1899") << -1234.987654321098765;
    QTest::newRow("tiny") << 1.23456789012345678e-7;
    QTest::newRow("huge") << 9.87654321098765432e20;
}

void TestRawNumbers::readBackIsTheTextsNumber() {
    // The value kept for a raw cell is exactly the number its text reads back as.
    QFETCH(double, value);
    const QString text = GeneralNumberText(value, QLocale::c());
    const double back = RawCellNumber(text, QLocale::c());
    // The kept value must equal the number the text reads back as.
    QCOMPARE(ReadBackValue(value), back);
    // Formatting the kept value again must give the same text, so one read-back is stable.
    QCOMPARE(GeneralNumberText(ReadBackValue(value), QLocale::c()), text);
}

void TestRawNumbers::readBackKeepsTheText() {
    // Many date-time values on a two-second grid and at random: the number kept gives the same
    // text as the value it came from, in English and German, and is that text's number.
    QRandomGenerator random(5);
    // A German locale writes a decimal comma, so reading the text back depends on the locale it
    // was written in.
    for (const char* name : {"en_US", "de_DE"}) {
        const QLocale locale{QString::fromLatin1(name)};
        for (int i = 0; i < 20000; ++i) {
            // Odd i takes a random value in [30000, 60000) with a random fraction. Even i steps
            // two seconds at a time from 43831: i = 19998 is 39996 s, about 11.1 hours. The
            // 86400.0 keeps the division in floating point.
            const double value = i % 2 ? 30000 + random.bounded(30000) + random.generateDouble()
                                       : 43831 + i * 2 / 86400.0;
            const QString text = GeneralNumberText(value, locale);
            const double kept = ReadBackValue(value);
            // 17 significant digits in the message are enough to tell any two doubles apart.
            if (kept != RawCellNumber(text, locale) || GeneralNumberText(kept, locale) != text)
                QFAIL(qPrintable(QStringLiteral("%1 in %2: text %3, kept %4")
                                     .arg(value, 0, 'g', 17)
                                     .arg(QString::fromLatin1(name), text)
                                     .arg(kept, 0, 'g', 17)));
        }
    }
}

void TestRawNumbers::readBackMemoGivesWhatReadBackGives() {
    // Dates and log dates interleaved, repeated, alternating and turning to values the memo
    // must tell apart from one another bit for bit (0 and -0, NaN).
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double values[] = {43831.1234567890123,
                             0.0,
                             43831.1234567890123,
                             0.0,
                             -0.0,
                             0.0,
                             45000.5,
                             43831.1234567890123,
                             45000.5,
                             nan,
                             nan,
                             1e-300,
                             43831.1234567890123,
                             43831.1234567890125,
                             -0.0,
                             43831.1234567890123};
    // One memo serves the whole sequence, so each call must still answer for its own argument and
    // not for a remembered earlier one.
    ReadBackMemo memo;
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const double expected = ReadBackValue(values[i]);
        const double got = memo(values[i]);
        // memcmp compares bits, so 0 and -0 count as different here, as == would not. NaN never
        // equals itself, so two NaNs are accepted.
        QVERIFY2(std::memcmp(&got, &expected, sizeof got) == 0 ||
                     (std::isnan(got) && std::isnan(expected)),
                 qPrintable(QStringLiteral("value %1 (#%2): %3, not %4")
                                .arg(values[i], 0, 'g', 17)
                                .arg(i)
                                .arg(got, 0, 'g', 17)
                                .arg(expected, 0, 'g', 17)));
    }
}

void TestRawNumbers::orderKeysOrderAsNumbers_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("expected");
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("negative before positive") << -1.0 << 1.0 << -1;
    QTest::newRow("larger magnitude, more negative") << -2.0 << -1.0 << -1;
    // -0 and 0 have different bits but must get the same key.
    QTest::newRow("minus zero is zero") << -0.0 << 0.0 << 0;
    QTest::newRow("zero before tiny") << 0.0 << 1e-300 << -1;
    QTest::newRow("dates") << 43830.99999 << 43831.0 << -1;
    QTest::newRow("infinities") << -inf << inf << -1;
    // NaN must sort below even minus infinity, and two NaNs tie.
    QTest::newRow("NaN before all") << nan << -inf << -1;
    QTest::newRow("NaN equals NaN") << nan << nan << 0;
}

void TestRawNumbers::orderKeysOrderAsNumbers() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, expected);
    const quint64 ka = OrderKey(a), kb = OrderKey(b);
    // The keys are compared as plain unsigned integers.
    QCOMPARE(ka < kb ? -1 : (ka > kb ? 1 : 0), expected);
}

void TestRawNumbers::rawCellCount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("count");
    QTest::newRow("digits") << "1025" << qint64(1025);
    // 9007199254740993 is 2^53 + 1, which no double holds exactly, so the count must be read as an
    // integer.
    QTest::newRow("past double precision") << "9007199254740993" << qint64(9007199254740993);
    // The fractional part is dropped: 12.75 counts 12.
    QTest::newRow("a fraction") << "12.75" << qint64(12);
    // A text with no number gives 0.
    QTest::newRow("no number") << "many" << qint64(0);
}

void TestRawNumbers::rawCellCount() {
    QFETCH(QString, text);
    QFETCH(qint64, count);
    QCOMPARE(RawCellCount(text, QLocale::c()), count);
}

QTEST_GUILESS_MAIN(TestRawNumbers)
#include "tst_rawnumbers.moc"
