// A thread's recent header texts: what comes out equals what went in, whatever was kept before,
// and equal texts come out as one.

#include "search/RecentHeaderTexts.h"

#include <QTest>

class TestRecentHeaderTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textsKeepTheirValues_data();
    void textsKeepTheirValues();
};

void TestRecentHeaderTexts::textsKeepTheirValues_data() {
    QTest::addColumn<QStringList>("programs");
    QStringList many; // more than are kept, twice over, so that kept ones are given up
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 20; ++i)
            many << QStringLiteral("Program %1").arg(i);
    QTest::newRow("one program") << QStringList{"PAF", "PAF", "PAF"};
    QTest::newRow("in turns") << QStringList{"PAF", "Legacy", "PAF", "Legacy", "PAF"};
    QTest::newRow("more than are kept") << many;
    // Same length, other units; a prefix; upper and lower case; beyond Latin-1.
    QTest::newRow("near misses") << QStringList{
        "ABCD", "ABCE", "ABC", "abcd", "ABCD", QStringLiteral("\u00c9ABC"), "ABCD"};
    QTest::newRow("empty and null") << QStringList{"PAF", "", QString(), "PAF", QString(), ""};
}

void TestRecentHeaderTexts::textsKeepTheirValues() {
    QFETCH(QStringList, programs);
    RecentHeaderTexts recent;
    QHash<QString, const QChar*> firstData; // per value, the data of its text when last shared
    for (int i = 0; i < programs.size(); ++i) {
        HeaderInfo info;
        // A fresh copy of the text, as the analysis makes one per file.
        info.Program =
            programs[i].isNull() ? QString() : QString(programs[i].constData(), programs[i].size());
        info.Type = QStringLiteral("GEDCOM 5.5");
        recent.share(info);
        const QByteArray row = "item " + QByteArray::number(i);
        QVERIFY2(info.Program == programs[i], row.constData());
        QVERIFY2(info.Program.isNull() == programs[i].isNull(), row.constData());
        QVERIFY2(info.Type == QLatin1String("GEDCOM 5.5"), row.constData());
        if (programs[i].isEmpty())
            continue;
        // A value met again while still kept comes out as the text it came out as before.
        const auto earlier = firstData.constFind(programs[i]);
        const int lastSeen = int(programs.lastIndexOf(programs[i], i - 1));
        if (earlier != firstData.constEnd() && i - lastSeen <= 2)
            QVERIFY2(info.Program.constData() == *earlier, row.constData());
        firstData[programs[i]] = info.Program.constData();
    }
}

QTEST_GUILESS_MAIN(TestRecentHeaderTexts)
#include "tst_recentheadertexts.moc"
