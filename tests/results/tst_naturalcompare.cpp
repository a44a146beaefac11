/*
 * Checks NaturalCompare, which orders texts with runs of digits taken by value and with case
 * ignored, and NaturalSortKey, whose keys must order exactly as that comparison does. Table rows
 * give the expected sign, and each row is checked in both argument orders. Seeded random samples
 * then test antisymmetry and transitivity of the comparison, and whether keys agree with it for
 * every pair. sortKeyOrdersAsCompare_data reuses compare_data's rows and adds cases where digits
 * meet letters or marks. Fixed seeds keep the random samples the same on every run.
 */
#include "results/NaturalCompare.h"

#include <QRandomGenerator>
#include <QTest>

class TestNaturalCompare : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void compare_data();
    void compare();
    void strictWeakOrder();
    void sortKeyOrdersAsCompare_data();
    void sortKeyOrdersAsCompare();
    void sortKeyAgreesOnManyTexts();
};

namespace {
// Reduces a comparison result to -1, 0 or 1. QString::compare promises only the sign, not the
// size, of its result.
int Sign(int v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// The order of two sort keys as -1, 0 or 1.
int KeyOrder(const QString& a, const QString& b) {
    // Keys are compared with the plain, case-sensitive QString::compare. Case folding and the
    // handling of digit runs must therefore already be built into the key text.
    return Sign(NaturalSortKey(a).compare(NaturalSortKey(b)));
}
} // namespace

// The expected column is the exact sign of NaturalCompare(a, b). The compare slot checks the
// reverse order by negating it.
void TestNaturalCompare::compare_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("tree2 before tree10") << "tree2.ged"
                                         << "tree10.ged" << -1;
    QTest::newRow("case ignored") << "Smith.ged"
                                  << "smith.ged" << 0;
    QTest::newRow("letters") << "adams.ged"
                             << "Baker.ged" << -1;
    // Leading zeros are dropped: "01" and "1" are both the value 1, so the texts tie.
    QTest::newRow("leading zeros equal") << "file01"
                                         << "file1" << 0;
    QTest::newRow("leading zeros then value") << "file002"
                                              << "file10" << -1;
    QTest::newRow("prefix first") << "smith"
                                  << "smith.ged" << -1;
    // A digit run sorts before a letter at the same position, so "1abc" comes before "abc".
    QTest::newRow("digits before letters") << "1abc"
                                           << "abc" << -1;
    // The first number has 21 digits, more than a 64-bit integer holds, yet it must still come
    // after 99.
    QTest::newRow("long numbers") << "x123456789012345678901"
                                  << "x99" << 1;
    QTest::newRow("equal numbers go on") << "a10b"
                                         << "a10c" << -1;
    // Zero runs of any length have the value 0, so "a0" and "a00" tie.
    QTest::newRow("zero runs") << "a0"
                               << "a00" << 0;
    QTest::newRow("empty") << ""
                           << "a" << -1;
    QTest::newRow("both empty") << ""
                                << "" << 0;
    // The point splits the runs. After equal "43831" and ".", 5 is below 25, which is the reverse
    // of the numeric order of 43831.5 and 43831.25.
    QTest::newRow("dates as texts, not numbers") << "43831.5"
                                                 << "43831.25" << -1;
    QTest::newRow("0 before dated") << "0"
                                    << "43831.5" << -1;
}

// Results are compared by equality, so NaturalCompare must return exactly -1, 0 or 1, not just a
// sign.
void TestNaturalCompare::compare() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(NaturalCompare(a, b), expected);
    QCOMPARE(NaturalCompare(b, a), -expected);
}

void TestNaturalCompare::strictWeakOrder() {
    // Antisymmetry and transitivity over many short strings of digits, letters and marks.
    QRandomGenerator random(7);
    // The doubled "0" makes zero runs and leading zeros frequent, and é brings in a character
    // outside ASCII.
    const QString alphabet = QStringLiteral("0019aAbB.-_ \u00e9");
    QStringList samples;
    for (int i = 0; i < 150; ++i) {
        QString s;
        // bounded(0, 6) excludes 6, so lengths run from 0 to 5 and empty strings occur.
        for (int k = random.bounded(0, 6); k > 0; --k)
            s += alphabet[random.bounded(alphabet.size())];
        samples << s;
    }
    for (const QString& a : samples) {
        for (const QString& b : samples) {
            const int ab = NaturalCompare(a, b);
            // Antisymmetry: swapping the arguments must negate the result exactly, ties included.
            QCOMPARE(NaturalCompare(b, a), -ab);
            // Only pairs with a <= b go on, so the inner loop looks at chains a <= b <= c.
            if (ab > 0)
                continue;
            for (const QString& c : samples) {
                const int bc = NaturalCompare(b, c);
                if (bc > 0)
                    continue;
                const int ac = NaturalCompare(a, c);
                // In a chain a <= b <= c, a must not come after c. If either step is strict, a
                // must also not tie with c.
                if (ac > 0 || ((ab < 0 || bc < 0) && ac == 0))
                    QFAIL(
                        qPrintable(QStringLiteral("not transitive: [%1] [%2] [%3]").arg(a, b, c)));
            }
        }
    }
}

// Reuses compare_data's columns and rows, so the keys are checked on every basic case too, and
// then appends more rows.
void TestNaturalCompare::sortKeyOrdersAsCompare_data() {
    compare_data();
    // Where a number meets a letter or a mark, and numbers that only their length tells apart.
    QTest::newRow("number against mark") << "a1"
                                         << "a-" << 1;
    QTest::newRow("number against letter") << "a1"
                                           << "ab" << -1;
    QTest::newRow("number against accented letter") << "a9"
                                                    << "a\u00e9" << -1;
    QTest::newRow("zero against mark") << "a0"
                                       << "a." << 1;
    QTest::newRow("number ends the text") << "a1"
                                          << "a1b" << -1;
    // 9 is below 10 although its run "0009" is longer than "10". Run length alone cannot decide
    // while leading zeros remain.
    QTest::newRow("zeros before a shorter number") << "a0009"
                                                   << "a10" << -1;
    // Accented letters fold case like plain ones: "éa" and "ÉA" tie.
    QTest::newRow("accented letters fold") << "\u00e9a"
                                           << "\u00c9A" << 0;
    // The comparison puts "ß" after "S", and the key must do the same.
    QTest::newRow("sharp s against S") << "\u00df"
                                       << "S" << 1;
}

void TestNaturalCompare::sortKeyOrdersAsCompare() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(NaturalCompare(a, b), expected); // the rows above state NaturalCompare's order
    // The keys are checked in both orders, as the comparison is in compare().
    QCOMPARE(KeyOrder(a, b), expected);
    QCOMPARE(KeyOrder(b, a), -expected);
}

void TestNaturalCompare::sortKeyAgreesOnManyTexts() {
    // Every pair of many short texts: the keys must order exactly as the comparison does,
    // equal keys included, or sorting by keys would give another order than sorting by it.
    QRandomGenerator random(11);
    // "~" lies after the letters in ASCII, and "ß" and "É" test case folding beyond ASCII in the
    // keys.
    const QString alphabet = QStringLiteral("00019aAbB.-_ \u00e9\u00c9\u00df~");
    QStringList samples;
    // 400 samples give 160,000 ordered pairs. Each pair builds two keys.
    for (int i = 0; i < 400; ++i) {
        QString s;
        for (int k = random.bounded(0, 8); k > 0; --k)
            s += alphabet[random.bounded(alphabet.size())];
        samples << s;
    }
    for (const QString& a : samples)
        for (const QString& b : samples)
            if (KeyOrder(a, b) != NaturalCompare(a, b))
                QFAIL(qPrintable(QStringLiteral("[%1] against [%2]: keys say %3, comparison %4")
                                     .arg(a, b)
                                     .arg(KeyOrder(a, b))
                                     .arg(NaturalCompare(a, b))));
}

QTEST_GUILESS_MAIN(TestNaturalCompare)
#include "tst_naturalcompare.moc"
