/*
 * Table-driven test of UpdateRecentList, which edits the list in place. Each row gives the list
 * before, the entered text and the expected list after.
 */
#include "FindFile/RecentList.h"

#include <QTest>

class TestRecentList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void recentList_data();
    void recentList();
};

void TestRecentList::recentList_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("after");
    QStringList ten;
    for (int i = 1; i <= 10; ++i)
        ten << QStringLiteral("e%1").arg(i);
    // From e1..e10, adding "new" gives new, e1..e9: the list keeps ten entries and the last one
    // drops off.
    QStringList tenAfter = ten;
    tenAfter.prepend(QStringLiteral("new"));
    tenAfter.removeLast();
    QTest::newRow("empty list") << QStringList{} << "a" << QStringList{"a"};
    QTest::newRow("new on top") << QStringList{"a", "b"} << "c" << QStringList{"c", "a", "b"};
    QTest::newRow("known moves up")
        << QStringList{"a", "b", "c"} << "c" << QStringList{"c", "a", "b"};
    // Matching ignores case, and the new spelling replaces the old entry.
    QTest::newRow("case change") << QStringList{"x", "smith"} << "SMITH"
                                 << QStringList{"SMITH", "x"};
    QTest::newRow("ten and a new one") << ten << "new" << tenAfter;
    // A known entry moves to the top without dropping anything: e10, e1..e9.
    QTest::newRow("ten and a known one") << ten << "e10" << (QStringList{"e10"} + ten.mid(0, 9));
    // Blank or empty text leaves the list as it was.
    QTest::newRow("blanks only") << QStringList{"a"} << "   " << QStringList{"a"};
    QTest::newRow("empty text") << QStringList{"a"} << "" << QStringList{"a"};
    // Text is not trimmed, so a leading blank makes a separate entry.
    QTest::newRow("leading blank differs")
        << QStringList{"smith"} << " smith" << QStringList{" smith", "smith"};
    QTest::newRow("already first") << QStringList{"a", "b"} << "a" << QStringList{"a", "b"};
}

void TestRecentList::recentList() {
    QFETCH(QStringList, before);
    QFETCH(QString, text);
    UpdateRecentList(before, text);
    QTEST(before, "after");
}

QTEST_GUILESS_MAIN(TestRecentList)
#include "tst_recentlist.moc"
