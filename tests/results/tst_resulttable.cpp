/*
 * Tests ResultTable, the table of found files shown through an item model. It covers how raw
 * numbers become cell texts under the default locale, how nested bulk updates hold rows back, how
 * header clicks choose the sort column and direction, and how each column's comparison breaks
 * ties. It also covers how the focused row keeps its place and is scrolled into view, and how
 * focus changes lead, after a delay, to one notice to the file actions target. init makes a fresh
 * table and a QAbstractItemModelTester per test function, so every model change is checked against
 * Qt's model rules. RecordingTarget and RecordingViewport record the calls the table makes.
 * BlockVector, the block storage of texts, is tested last.
 */
#include "FixtureTree.h"
#include "results/BlockVector.h"
#include "results/ResultTable.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// Counts the notices and open requests the table sends, and keeps the flags from the latest
// notice.
class RecordingTarget : public FileActionsTarget {
public:
    int notices = 0;
    int opens = 0;
    bool open = false, view = false, logFile = false;
    // Each call stores its three flags as open, view and logFile, so a test reads what the latest
    // notice said.
    void setFileActionsEnabled(bool o, bool v, bool l) override {
        ++notices;
        open = o;
        view = v;
        logFile = l;
    }
    void runOpen() override { ++opens; }
};

class RecordingViewport : public RowViewport {
public:
    // The screen window covers rows firstOnScreen through firstOnScreen + rowsOnScreen - 1.
    int firstOnScreen = 0, rowsOnScreen = 10;
    QList<int> scrolledTo;
    bool isRowOnScreen(int p) const override {
        return p >= firstOnScreen && p < firstOnScreen + rowsOnScreen;
    }
    // Scrolling moves the window, so later isRowOnScreen answers reflect the scroll.
    void scrollRowToTop(int p) override {
        scrolledTo << p;
        firstOnScreen = p;
    }
};

// Builds a row with fixed texts. The Size text stays "1 KB" whatever the byte count, and a log
// date of 0 is the default.
FoundFile File(const QString& name, const QString& path = QStringLiteral("/a/"), qint64 size = 1,
               double modified = 43831, double log = 0) {
    FoundFile f;
    f.Name = name;
    f.Path = path;
    f.SizeRaw = size;
    f.Size = QStringLiteral("1 KB");
    f.DateModifiedRaw = modified;
    f.LogFileDateRaw = log;
    f.Type = QStringLiteral("GEDCOM 5.5");
    f.Program = f.Dest = f.Char = f.BOM = QStringLiteral("---");
    return f;
}

// Reads the Name column in display order, so a list shows the current sort.
QStringList Names(ResultTable& list) {
    QStringList names;
    for (int r = 0; r < list.rowCount(); ++r)
        names << list.cellText(r, ResultColumn::Name);
    return names;
}
} // namespace

class TestResultTable : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void numberTexts_data();
    void numberTexts();
    void bulkModeAnnouncesOnceAtZero();
    void compareRules_data();
    void compareRules();
    void headerClickMarks();
    void descendingReversesTieBreaks();
    void afterSortVisibleRow_data();
    void afterSortVisibleRow();
    void sortWithoutFocusScrollsNothing();
    void focusFollowsItsRowThroughSort();
    void rowsAfterSortStandAtEnd();
    void focusNoticeCoalesces();
    void enableRule();
    void doubleClickRunsOpen();
    void setCellTextKeepsPlace();
    void sortAgreesWithCompareItems_data();
    void sortAgreesWithCompareItems();
    void sizesBeyondDoublePrecision();
    void datesAsTheirTextsReadBack_data();
    void datesAsTheirTextsReadBack();
    void numbersOutliveALocaleChange();
    void typeRuleComparesLogTextsNaturally_data();
    void typeRuleComparesLogTextsNaturally();
    void setLogDateMovesItsNumber_data();
    void setLogDateMovesItsNumber();
    void cellsMadeFromNumbers_data();
    void cellsMadeFromNumbers();
    void sharedTextsChangeOneRowOnly();
    void rowsOfAFolderShareItsText();
    void sharedTextsStartAfreshAfterClear();
    void blockStorageKeepsElementsInPlace();
    void sortMovesRowsAcrossStorageBlocks();

private:
    std::unique_ptr<ResultTable> m_list;
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

void TestResultTable::init() {
    m_list = std::make_unique<ResultTable>();
    // In QtTest mode, any model rule the table breaks fails the running test.
    m_tester = std::make_unique<QAbstractItemModelTester>(
        m_list->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestResultTable::cleanup() {
    // The tester goes first because it watches the model of the table reset on the next line.
    m_tester.reset();
    m_list.reset();
    // Tests set the default locale themselves, so it is reset to keep later tests unaffected.
    QLocale::setDefault(QLocale::c());
}

void TestResultTable::numberTexts_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("en noon") << "en_US" << 43831.5 << "43831.5";
    QTest::newRow("de noon") << "de_DE" << 43831.5 << "43831,5";
    QTest::newRow("en midnight") << "en_US" << 43831.0 << "43831";
    QTest::newRow("de zero") << "de_DE" << 0.0 << "0";
    QTest::newRow("en fifteen digits") << "en_US" << 43831.123456789012 << "43831.1234567890";
}

void TestResultTable::numberTexts() {
    QFETCH(QString, locale);
    QFETCH(double, value);
    QFETCH(QString, text);
    QLocale::setDefault(QLocale(locale));
    // For this row, the text from the data table is not used.
    if (QTest::currentDataTag() == QByteArrayView("en fifteen digits"))
        text = QStringLiteral("43831.123456789"); // 15 significant digits, trailing zero dropped
    // The value serves as both the modified date and the log date, so both raw cells must give the
    // same text.
    m_list->AddResultRow(File("a", "/a/", 1025, value, value));
    // The raw size has no group separator, even under en_US.
    QCOMPARE(m_list->cellText(0, ResultColumn::SizeRaw), QStringLiteral("1025"));
    QCOMPARE(m_list->cellText(0, ResultColumn::DateModifiedRaw), text);
    QCOMPARE(m_list->cellText(0, ResultColumn::LogFileDateRaw), text);
}

void TestResultTable::bulkModeAnnouncesOnceAtZero() {
    QSignalSpy inserted(m_list->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy left(m_list.get(), &ResultTable::bulkUpdateLeft);
    m_list->enterBulkUpdate();
    // Updates nest: two enters need two leaves before rows reach the model.
    m_list->enterBulkUpdate();
    for (int i = 0; i < 5; ++i)
        m_list->AddResultRow(File(QString::number(i)));
    m_list->leaveBulkUpdate();
    QCOMPARE(m_list->model()->rowCount(), 0); // still held
    QCOMPARE(left.count(), 0);
    m_list->leaveBulkUpdate();
    QCOMPARE(m_list->model()->rowCount(), 5);
    // All five rows arrive in one rowsInserted signal.
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(left.count(), 1);
    // An extra leave emits nothing more.
    m_list->leaveBulkUpdate(); // unbalanced leave is harmless
    QCOMPARE(left.count(), 1);
}

void TestResultTable::compareRules_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QStringList>(
        "a"); // Name, Path, SizeRaw, DateRaw, LogRaw, Type, Program, Dest, Char, BOM
    QTest::addColumn<QStringList>("b");
    QTest::addColumn<int>("expected");
    auto row = [](const char* n, const char* p, const char* s, const char* d, const char* l,
                  const char* t, const char* pr, const char* de, const char* c,
                  const char* bo) { return QStringList{n, p, s, d, l, t, pr, de, c, bo}; };
    const QStringList base =
        row("a.ged", "/x/", "10", "43831", "0", "GEDCOM 5.5", "PAF", "X", "ANSEL", "---");
    QTest::newRow("name by tie-breaks")
        << 0 << base << row("b.ged", "/a/", "1", "1", "0", "A", "A", "A", "A", "A") << -1;
    // "A.GED" ties with "a.ged" when case is ignored, so path "/x/" against "/a/" decides, giving
    // 1.
    QTest::newRow("name equal, path decides")
        << 0 << base << row("A.GED", "/a/", "1", "1", "0", "A", "A", "A", "A", "A") << 1;
    // The natural order puts "/tree2/" before "/tree10/", whatever the names.
    QTest::newRow("path natural") << 1 << row("z", "/tree2/", "", "", "0", "", "", "", "", "")
                                  << row("a", "/tree10/", "", "", "0", "", "", "", "", "") << -1;
    QTest::newRow("size numeric") << 2 << row("a", "/", "9", "0", "0", "", "", "", "", "")
                                  << row("a", "/", "10", "0", "0", "", "", "", "", "") << -1;
    QTest::newRow("size equal, name") << 2 << row("b", "/", "5", "0", "0", "", "", "", "", "")
                                      << row("a", "/", "5", "0", "0", "", "", "", "", "") << 1;
    QTest::newRow("date chronological")
        << 4 << row("a", "/", "0", "43831", "0", "", "", "", "", "")
        << row("a", "/", "0", "43830.9", "0", "", "", "", "", "") << 1;
    // A log date of 0 comes before any date, even though name "z" is after "a".
    QTest::newRow("no log date first")
        << 6 << row("z", "/", "0", "0", "0", "", "", "", "", "")
        << row("a", "/", "0", "0", "43000", "", "", "", "", "") << -1;
    // The types tie, so the log texts decide: "43831.5" comes after "0".
    QTest::newRow("type then log text")
        << 8 << row("a", "/", "0", "0", "43831.5", "T", "", "", "", "")
        << row("a", "/", "0", "0", "0", "T", "", "", "", "") << 1;
    // "P" and "p" tie, so Dest decides: "B" is after "A".
    QTest::newRow("program then dest") << 9 << row("a", "/", "0", "0", "0", "", "P", "B", "", "")
                                       << row("b", "/", "0", "0", "0", "", "p", "A", "", "") << 1;
    QTest::newRow("dest then program") << 10 << row("a", "/", "0", "0", "0", "", "B", "D", "", "")
                                       << row("b", "/", "0", "0", "0", "", "A", "D", "", "") << 1;
    // The Char values tie, so BOM decides: "EF" is after "---".
    QTest::newRow("char then bom") << 11 << row("a", "/", "0", "0", "0", "", "", "", "UTF-8", "EF")
                                   << row("b", "/", "0", "0", "0", "", "", "", "UTF-8", "---") << 1;
    // The BOMs tie, so Char "A" comes before "B" even though name "b" is after "a".
    QTest::newRow("bom then char") << 12 << row("b", "/", "0", "0", "0", "", "", "", "A", "X")
                                   << row("a", "/", "0", "0", "0", "", "", "", "B", "X") << -1;
    QTest::newRow("all equal") << 8 << base << base << 0;
}

void TestResultTable::compareRules() {
    QFETCH(int, column);
    QFETCH(QStringList, a);
    QFETCH(QStringList, b);
    QFETCH(int, expected);
    auto add = [&](const QStringList& c) {
        FoundFile f;
        f.Name = c[0];
        f.Path = c[1];
        f.SizeRaw = c[2].toLongLong();
        f.DateModifiedRaw = c[3].toDouble();
        f.LogFileDateRaw = c[4].toDouble();
        f.Type = c[5];
        f.Program = c[6];
        f.Dest = c[7];
        f.Char = c[8];
        f.BOM = c[9];
        m_list->AddResultRow(f);
    };
    // Make the column the sort column first: rows added afterwards stay in found order.
    m_list->headerClick(column);
    add(a);
    add(b);
    QCOMPARE(m_list->FileNameListCompareItems(0, 1), expected);
    // Each rule must be antisymmetric, so the reversed call must negate the result exactly.
    QCOMPARE(m_list->FileNameListCompareItems(1, 0), -expected);
}

void TestResultTable::headerClickMarks() {
    const int path = ColumnIndex(ResultColumn::Path), size = ColumnIndex(ResultColumn::Size);
    // A new table has Path as its sort column, marked ascending, although no sort has run yet.
    QCOMPARE(m_list->sortColumn(), path);
    QCOMPARE(m_list->sortMark(path), SortMark::Ascend);
    QCOMPARE(m_list->sortMark(size), SortMark::None);
    m_list->AddResultRow(File("a", "/1/"));
    m_list->AddResultRow(File("b", "/2/"));
    QCOMPARE(Names(*m_list), (QStringList{"a", "b"})); // nothing sorted at start
    // Clicking the current sort column flips the direction and sorts.
    m_list->headerClick(path);
    QCOMPARE(m_list->sortMark(path), SortMark::Descend);
    QCOMPARE(Names(*m_list), (QStringList{"b", "a"}));
    m_list->headerClick(path);
    QCOMPARE(m_list->sortMark(path), SortMark::Ascend);
    QCOMPARE(Names(*m_list), (QStringList{"a", "b"}));
    // A new column starts ascending and clears the old column's mark.
    m_list->headerClick(size);
    QCOMPARE(m_list->sortMark(size), SortMark::Ascend);
    QCOMPARE(m_list->sortMark(path), SortMark::None);
    m_list->headerClick(ColumnIndex(ResultColumn::SizeRaw)); // never shown, never clicked
    // The click on a raw column is ignored, so Size stays the sort column.
    QCOMPARE(m_list->sortColumn(), size);
}

void TestResultTable::descendingReversesTieBreaks() {
    m_list->AddResultRow(File("b", "/1/", 5));
    m_list->AddResultRow(File("a", "/2/", 5));
    m_list->AddResultRow(File("a", "/1/", 5));
    m_list->AddResultRow(File("c", "/1/", 1));
    const int size = ColumnIndex(ResultColumn::Size);
    m_list->headerClick(size);
    // Ascending puts c (size 1) first, then the size-5 rows by name and then path: a "/1/", a
    // "/2/", b.
    QCOMPARE(Names(*m_list), (QStringList{"c", "a", "a", "b"}));
    QCOMPARE(m_list->cellText(1, ResultColumn::Path), QStringLiteral("/1/"));
    m_list->headerClick(size);
    // Descending reverses the tie-breaks too, so the two "a" rows swap places.
    QCOMPARE(Names(*m_list), (QStringList{"b", "a", "a", "c"}));
    QCOMPARE(m_list->cellText(1, ResultColumn::Path), QStringLiteral("/2/"));
}

void TestResultTable::afterSortVisibleRow_data() {
    QTest::addColumn<int>("focusedAfterSort");
    QTest::addColumn<int>("madeVisible");
    QTest::newRow("at 0") << 0 << 0;
    QTest::newRow("at 1") << 1 << 0;
    QTest::newRow("at 2") << 2 << 0;
    // In these cases the table scrolls the row two above the focused one to the top, and never
    // scrolls past 0: focus at 30 scrolls to 28, while focus at 0 to 2 scrolls to 0.
    QTest::newRow("further down") << 30 << 28;
}

void TestResultTable::afterSortVisibleRow() {
    QFETCH(int, focusedAfterSort);
    QFETCH(int, madeVisible);
    RecordingViewport viewport;
    // Rows 40 to 49 are on screen, so none of the focused rows checked is visible and a scroll
    // must happen.
    viewport.firstOnScreen = 40; // nothing of interest on screen
    m_list->setViewport(&viewport);
    for (int i = 0; i < 50; ++i)
        m_list->AddResultRow(File(QStringLiteral("f%1").arg(49 - i)));
    m_list->focusRow(49 - focusedAfterSort); // "f<n>" sorts to position n
    m_list->headerClick(ColumnIndex(ResultColumn::Name));
    QCOMPARE(*m_list->focusedRow(), focusedAfterSort);
    QCOMPARE(viewport.scrolledTo, QList<int>{madeVisible});
}

void TestResultTable::sortWithoutFocusScrollsNothing() {
    RecordingViewport viewport;
    viewport.firstOnScreen = 40;
    m_list->setViewport(&viewport);
    m_list->AddResultRow(File("b"));
    m_list->AddResultRow(File("a"));
    m_list->headerClick(ColumnIndex(ResultColumn::Name));
    QCOMPARE(Names(*m_list), (QStringList{"a", "b"}));
    // With no focused row, a sort scrolls nothing.
    QVERIFY(viewport.scrolledTo.isEmpty());
    ResultTable empty;
    // An empty table still takes the click and marks the column.
    empty.headerClick(ColumnIndex(ResultColumn::Type));
    QCOMPARE(empty.sortMark(ColumnIndex(ResultColumn::Type)), SortMark::Ascend);
}

void TestResultTable::focusFollowsItsRowThroughSort() {
    m_list->AddResultRow(File("c"));
    m_list->AddResultRow(File("a"));
    m_list->AddResultRow(File("b"));
    m_list->focusRow(0);
    m_list->headerClick(ColumnIndex(ResultColumn::Name));
    // Focus moves with the row's contents: "c" was at row 0 and is now last, and focus is still on
    // it.
    QCOMPARE(m_list->cellText(*m_list->focusedRow(), ResultColumn::Name), QStringLiteral("c"));
}

void TestResultTable::rowsAfterSortStandAtEnd() {
    m_list->AddResultRow(File("b"));
    m_list->AddResultRow(File("a"));
    m_list->headerClick(ColumnIndex(ResultColumn::Name));
    m_list->enterBulkUpdate();
    m_list->AddResultRow(File("0"));
    m_list->leaveBulkUpdate();
    // Rows added after a sort stand at the end, unsorted, and the column mark stays.
    QCOMPARE(Names(*m_list), (QStringList{"a", "b", "0"}));
    QCOMPARE(m_list->sortMark(ColumnIndex(ResultColumn::Name)), SortMark::Ascend);
    m_list->clearRows();
    QCOMPARE(m_list->rowCount(), 0);
    // Clearing rows keeps the sort mark.
    QCOMPARE(m_list->sortMark(ColumnIndex(ResultColumn::Name)), SortMark::Ascend);
}

void TestResultTable::focusNoticeCoalesces() {
    FixtureTree tree;
    tree.write("a.ged", "x");
    RecordingTarget target;
    m_list->setFileActionsTarget(&target);
    for (int i = 0; i < 5; ++i)
        m_list->AddResultRow(File(i == 4 ? "a.ged" : "gone.ged", tree.root()));
    for (int i = 0; i < 5; ++i) {
        m_list->focusRow(i); // quicker than 50 ms apart
        QTest::qWait(5);
    }
    // QTRY_COMPARE polls until its timeout, so the delayed notice has time to arrive.
    QTRY_COMPARE(target.notices, 1);
    // Waiting 80 ms, longer than the 50 ms gap, shows no second notice follows.
    QTest::qWait(80);
    QCOMPARE(target.notices, 1);
    QVERIFY(target.open); // for the row reached last, whose file exists
}

void TestResultTable::enableRule() {
    FixtureTree tree;
    tree.write("here.ged", "x");
    tree.mkdir("folder.ged");
    RecordingTarget target;
    m_list->setFileActionsTarget(&target);
    m_list->AddResultRow(File("here.ged", tree.root()));
    m_list->AddResultRow(File("deleted.ged", tree.root()));
    m_list->AddResultRow(File("gone.ged", tree.root(), 1, 43831, 43831.5));
    m_list->AddResultRow(File("folder.ged", tree.root()));
    struct Case {
        int row;
        bool open;
        bool log;
    };
    // In these cases, open and view need an existing regular file: a missing file or a folder
    // named ".ged" disables them. The log action follows a nonzero log date even when the file is
    // gone.
    for (const Case c : {Case{0, true, false}, Case{1, false, false}, Case{2, false, true},
                         Case{3, false, false}}) {
        const int before = target.notices;
        m_list->focusRow(c.row);
        QTRY_COMPARE(target.notices, before + 1);
        QCOMPARE(target.open, c.open);
        QCOMPARE(target.view, c.open);
        QCOMPARE(target.logFile, c.log);
    }
    const int before = target.notices;
    // With no focused row left, clearing sends no notice.
    m_list->clearRows(); // no focused row: nothing changes
    QTest::qWait(80);
    QCOMPARE(target.notices, before);
}

void TestResultTable::doubleClickRunsOpen() {
    RecordingTarget target;
    m_list->setFileActionsTarget(&target);
    // The double click reaches the target with no rows and no focus.
    m_list->FileNameListDblClick();
    QCOMPARE(target.opens, 1);
}

void TestResultTable::setCellTextKeepsPlace() {
    m_list->AddResultRow(File("b"));
    m_list->AddResultRow(File("a"));
    m_list->headerClick(ColumnIndex(ResultColumn::LogFileDate));
    // Editing the raw log cell of row 0 does not sort again, so "b" keeps its place.
    m_list->setCellText(0, ResultColumn::LogFileDateRaw, QStringLiteral("99999"));
    QCOMPARE(Names(*m_list), (QStringList{"a", "b"}));
}

void TestResultTable::sortAgreesWithCompareItems_data() {
    QTest::addColumn<int>("column");
    // Raw columns are never sort columns, so only shown columns get a row, tagged by caption.
    for (int c = 0; c < kResultColumnCount; ++c)
        if (!ResultColumnLayouts()[size_t(c)].raw)
            QTest::newRow(ResultColumnLayouts()[size_t(c)].caption) << c;
}

void TestResultTable::sortAgreesWithCompareItems() {
    // Many ties and near-ties: the sort's cached keys must order as the comparison does.
    QFETCH(int, column);
    // A German locale writes dates with a decimal comma, which the sort must still order by
    // number.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const QStringList names{"a1", "A01", "a10", "b", "B", "a2"};
    const QStringList texts{"GEDCOM 5.5", "gedcom 5.5", "GEDCOM 5.5.1", "---", ""};
    // 120 rows cycle through six names, four paths, three sizes, five dates, alternating log dates
    // and five texts. Ties and near-ties, such as "a1" and "A01", appear many times.
    for (int i = 0; i < 120; ++i) {
        FoundFile f = File(names[i % 6], QStringLiteral("/p%1/").arg(i % 4), i % 3,
                           43831 + (i % 5) * 0.5, i % 2 ? 0 : 43000.25 + i % 3);
        f.Type = texts[i % 5];
        f.Program = texts[(i / 5) % 5];
        f.Dest = texts[(i / 2) % 5];
        f.Char = texts[(i / 3) % 5];
        f.BOM = texts[(i / 7) % 5];
        m_list->AddResultRow(f);
    }
    for (int click = 0; click < 2; ++click) {
        m_list->headerClick(column);
        // Path is the starting sort column, so its first click gives descending. The direction is
        // read from the mark rather than assumed.
        const bool descending = m_list->sortMark(column) == SortMark::Descend;
        for (int r = 0; r + 1 < m_list->rowCount(); ++r) {
            const int c = m_list->FileNameListCompareItems(r, r + 1);
            // Neighbouring rows must never be out of order by FileNameListCompareItems, whichever
            // direction the sort took.
            QVERIFY2(descending ? c >= 0 : c <= 0,
                     qPrintable(QStringLiteral("rows %1 and %2").arg(r).arg(r + 1)));
        }
    }
}

void TestResultTable::sizesBeyondDoublePrecision() {
    // 2^53 and 2^53 + 1 are one number as doubles; the byte counts still differ.
    const qint64 big = qint64(1) << 53;
    m_list->AddResultRow(File("a", "/", big + 1));
    m_list->AddResultRow(File("b", "/", big));
    m_list->headerClick(ColumnIndex(ResultColumn::Size));
    QCOMPARE(Names(*m_list), (QStringList{"b", "a"}));
    // Row 0 is "b", with exactly 2^53 bytes, and its raw text keeps every digit.
    QCOMPARE(m_list->cellText(0, ResultColumn::SizeRaw), QStringLiteral("9007199254740992"));
    // The comparison uses the integer byte counts, not doubles, so the one-byte difference shows.
    QCOMPARE(m_list->FileNameListCompareItems(0, 1), -1);
}

void TestResultTable::datesAsTheirTextsReadBack_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
}

void TestResultTable::datesAsTheirTextsReadBack() {
    // Two values apart only past the fifteenth digit have one raw text, so they sort as equal
    // and the names decide, under either sort direction's tie-breaks.
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    // coarse is fine cut to 15 significant digits.
    const double fine = 43831.1234567890123, coarse = 43831.123456789;
    QVERIFY2(fine != coarse, "the two values must differ as doubles");
    m_list->AddResultRow(File("b", "/", 1, fine, fine));
    m_list->AddResultRow(File("a", "/", 1, coarse, coarse));
    // Both values give one raw text, so the sort sees them as equal.
    QCOMPARE(m_list->cellText(0, ResultColumn::DateModifiedRaw),
             m_list->cellText(1, ResultColumn::DateModifiedRaw));
    for (const ResultColumn column : {ResultColumn::DateModified, ResultColumn::LogFileDate}) {
        m_list->headerClick(ColumnIndex(column));
        QVERIFY2(Names(*m_list) == (QStringList{"a", "b"}),
                 qPrintable(QStringLiteral("column %1: %2")
                                .arg(ColumnIndex(column))
                                .arg(Names(*m_list).join(QLatin1Char(',')))));
        QCOMPARE(m_list->FileNameListCompareItems(0, 1), -1); // by name, not by date
    }
}

void TestResultTable::numbersOutliveALocaleChange() {
    // Rows made under German settings (decimal comma) sort by their dates under English ones;
    // read back from texts, "43831,5" means nothing to an English reader.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    m_list->AddResultRow(File("a", "/", 1, 43831.5, 43831.5));
    m_list->AddResultRow(File("b", "/", 1, 43831.25, 43831.25));
    QCOMPARE(m_list->cellText(0, ResultColumn::DateModifiedRaw), QStringLiteral("43831,5"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    // The cell text is made again under the new locale, so the row keeps the number and not the
    // German text.
    QCOMPARE(m_list->cellText(0, ResultColumn::DateModifiedRaw), QStringLiteral("43831.5"));
    QCOMPARE(m_list->model()->index(0, ColumnIndex(ResultColumn::LogFileDateRaw)).data().toString(),
             QStringLiteral("43831.5"));
    for (const ResultColumn column : {ResultColumn::DateModified, ResultColumn::LogFileDate}) {
        m_list->headerClick(ColumnIndex(column));
        // By number, "b" (43831.25) comes before "a" (43831.5) in both date columns.
        QVERIFY2(Names(*m_list) == (QStringList{"b", "a"}),
                 qPrintable(QStringLiteral("column %1: %2")
                                .arg(ColumnIndex(column))
                                .arg(Names(*m_list).join(QLatin1Char(',')))));
    }
}

void TestResultTable::typeRuleComparesLogTextsNaturally_data() {
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << "en_US";
    QTest::newRow("German") << "de_DE";
}

void TestResultTable::typeRuleComparesLogTextsNaturally() {
    // Within one type the log dates compare as texts: 43000.5 before 43000.25 (5 before 25),
    // although as numbers it is the other way round; "0" comes first.
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    m_list->AddResultRow(File("a", "/", 1, 43831, 43000.25));
    m_list->AddResultRow(File("b", "/", 1, 43831, 43000.5));
    m_list->AddResultRow(File("c", "/", 1, 43831, 0));
    m_list->AddResultRow(File("d", "/", 1, 43831, 43000));
    m_list->headerClick(ColumnIndex(ResultColumn::Type));
    // Within one type, "0" comes before "43000", then "43000.5" before "43000.25" as texts. German
    // commas give the same order.
    QCOMPARE(Names(*m_list), (QStringList{"c", "d", "b", "a"}));
    QCOMPARE(m_list->FileNameListCompareItems(2, 3), -1);
    m_list->headerClick(ColumnIndex(ResultColumn::LogFileDate)); // as numbers
    // By number, "a" (43000.25) comes before "b" (43000.5).
    QCOMPARE(Names(*m_list), (QStringList{"c", "d", "a", "b"}));
}

void TestResultTable::setLogDateMovesItsNumber_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text"); // written into the raw log date cell of row "a"
    QTest::addColumn<QStringList>("byLogDate");
    QTest::addColumn<QStringList>("byType");
    // Row "b" has the log date 43000.6: as texts, "43000.5" comes before it, "43000.50" after.
    QTest::newRow("English, as made")
        << "en_US"
        << "43000.5" << QStringList{"a", "b"} << QStringList{"a", "b"};
    QTest::newRow("German, as made") << "de_DE"
                                     << "43000,5" << QStringList{"a", "b"} << QStringList{"a", "b"};
    // A text the number would not give back is kept as it is; its number still counts.
    QTest::newRow("English, trailing zero")
        << "en_US"
        << "43000.50" << QStringList{"a", "b"} << QStringList{"b", "a"};
    QTest::newRow("German, a point")
        << "de_DE"
        << "43000.5" << QStringList{"a", "b"} << QStringList{"b", "a"}; // "," before "."
}

void TestResultTable::setLogDateMovesItsNumber() {
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QStringList, byLogDate);
    QFETCH(QStringList, byType);
    QLocale::setDefault(QLocale(locale));
    m_list->AddResultRow(File("a", "/", 1, 43831, 0));
    m_list->AddResultRow(File("b", "/", 1, 43831, 43000.6));
    // Writing the raw log text also changes the row's number, which the log date sort then uses.
    m_list->setCellText(0, ResultColumn::LogFileDateRaw, text);
    QCOMPARE(m_list->cellText(0, ResultColumn::LogFileDateRaw), text);
    m_list->headerClick(ColumnIndex(ResultColumn::LogFileDate));
    QVERIFY2(Names(*m_list) == byLogDate,
             qPrintable(QStringLiteral("by log date: ") + Names(*m_list).join(QLatin1Char(','))));
    m_list->headerClick(ColumnIndex(ResultColumn::Type)); // the texts, as texts
    QVERIFY2(Names(*m_list) == byType,
             qPrintable(QStringLiteral("by type: ") + Names(*m_list).join(QLatin1Char(','))));
    const int a = Names(*m_list).indexOf(QStringLiteral("a"));
    // The written text survives both sorts as it was set.
    QCOMPARE(m_list->cellText(a, ResultColumn::LogFileDateRaw), text);
}

void TestResultTable::cellsMadeFromNumbers_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("sizeText"); // as the row came, null when not made
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty file") << qint64(0) << "0 KB"
                                << "0 KB";
    QTest::newRow("thousands") << qint64(1048576) << "1,024 KB"
                               << "1,024 KB";
    QTest::newRow("a text of its own stays") << qint64(1025) << "about 1 KB"
                                             << "about 1 KB";
    // This text is empty but not null, and it is kept. QCOMPARE treats empty and null QStrings as
    // equal, so only a null text leads to one made from the number.
    QTest::newRow("an empty text stays empty") << qint64(1025) << QStringLiteral("") << QString();
    // A search leaves the text to be made where it is shown.
    QTest::newRow("no text: made from the number") << qint64(1025) << QString() << "2 KB";
}

void TestResultTable::cellsMadeFromNumbers() {
    QFETCH(qint64, bytes);
    QFETCH(QString, sizeText);
    QFETCH(QString, shown);
    FoundFile f = File("a", "/", bytes);
    f.Size = sizeText;
    m_list->AddResultRow(f);
    QCOMPARE(m_list->cellText(0, ResultColumn::Size), shown);
    QCOMPARE(m_list->model()->index(0, ColumnIndex(ResultColumn::Size)).data().toString(), shown);
    // The raw size is always made from the byte count, whatever the Size text says.
    QCOMPARE(m_list->cellText(0, ResultColumn::SizeRaw), QString::number(bytes));
}

void TestResultTable::sharedTextsChangeOneRowOnly() {
    m_list->AddResultRow(File("a"));
    m_list->AddResultRow(File("b"));
    // A path or type text shared with row 1 must change for row 0 alone.
    m_list->setCellText(0, ResultColumn::Type, QStringLiteral("GEDCOM 7.0"));
    m_list->setCellText(0, ResultColumn::Path, QStringLiteral("/elsewhere/"));
    QCOMPARE(m_list->cellText(0, ResultColumn::Type), QStringLiteral("GEDCOM 7.0"));
    QCOMPARE(m_list->cellText(1, ResultColumn::Type), QStringLiteral("GEDCOM 5.5"));
    QCOMPARE(m_list->cellText(1, ResultColumn::Path), QStringLiteral("/a/"));
    m_list->headerClick(ColumnIndex(ResultColumn::Type));
    // "GEDCOM 5.5" sorts before "GEDCOM 7.0", so "b" comes first.
    QCOMPARE(Names(*m_list), (QStringList{"b", "a"})); // 5.5 before 7.0
}

void TestResultTable::rowsOfAFolderShareItsText() {
    // Each row's folder and type texts are made apart, as a search makes them; the table keeps
    // one copy of each, also for rows of one folder that do not come together.
    for (const char* folder : {"/one/", "/two/", "/one/"}) {
        FoundFile f = File(QStringLiteral("x"), QString::fromLatin1(folder));
        f.Type = QString::fromLatin1("GEDCOM 5.5");
        m_list->AddResultRow(f);
    }
    for (const ResultColumn column : {ResultColumn::Path, ResultColumn::Type})
        QVERIFY2(m_list->cellText(0, column).constData() == m_list->cellText(2, column).constData(),
                 qPrintable(QStringLiteral("column %1 is kept twice").arg(ColumnIndex(column))));
}

void TestResultTable::sharedTextsStartAfreshAfterClear() {
    // The texts a column met last are remembered between rows; clearing forgets them with the
    // texts themselves.
    auto add = [this](const char* type, const char* program) {
        FoundFile f = File(QStringLiteral("x"));
        f.Type = QString::fromLatin1(type);
        f.Program = QString::fromLatin1(program);
        m_list->AddResultRow(f);
    };
    add("GEDCOM 5.5", "PAF");
    add("GEDCOM 2.1", "Legacy");
    m_list->clearRows();
    // These texts were met before the clear. Any remembered text from then must not bleed into the
    // new rows.
    add("Nothing found", "---");
    add("GEDCOM 2.1", "PAF");
    add("Nothing found", "Legacy");
    const QStringList types{"Nothing found", "GEDCOM 2.1", "Nothing found"};
    const QStringList programs{"---", "PAF", "Legacy"};
    QCOMPARE(m_list->rowCount(), 3);
    for (int r = 0; r < 3; ++r) {
        QCOMPARE(m_list->cellText(r, ResultColumn::Type), types[r]);
        QCOMPARE(m_list->cellText(r, ResultColumn::Program), programs[r]);
    }
}

void TestResultTable::blockStorageKeepsElementsInPlace() {
    BlockVector<QString, 4> texts;
    texts.push_back(QStringLiteral("first"));
    // The address is taken before growth, so the check below shows whether growth moved the
    // element.
    const QString* first = &texts[0];
    for (int i = 1; i < 11; ++i) // two blocks more, the last one partly filled
        texts.push_back(QString::number(i));
    QCOMPARE(texts.size(), std::size_t(11));
    QVERIFY2(&texts[0] == first, "growing moved an element");
    QCOMPARE(texts[0], QStringLiteral("first"));
    // Indices on either side of the block borders at 4 and 8, plus the last, partly filled, block.
    for (std::size_t i : {3u, 4u, 7u, 8u, 10u})
        QCOMPARE(texts[i], QString::number(i));
    QCOMPARE(texts.back(), QStringLiteral("10"));
    texts.clear();
    QVERIFY(texts.empty());
    // After clear, the storage takes new elements from index 0 again.
    texts.push_back(QStringLiteral("again"));
    QCOMPARE(texts[0], QStringLiteral("again"));
}

void TestResultTable::sortMovesRowsAcrossStorageBlocks() {
    // More rows than one storage block holds: sorting moves rows between blocks.
    const int rows = 10000;
    // One bulk update keeps the model to a single insertion for all 10,000 rows.
    m_list->enterBulkUpdate();
    for (int i = 0; i < rows; ++i)
        m_list->AddResultRow(File(QStringLiteral("n%1").arg(i, 5, 10, QLatin1Char('0')),
                                  QStringLiteral("/f/"), rows - i));
    m_list->leaveBulkUpdate();
    m_list->headerClick(ColumnIndex(ResultColumn::Size)); // ascending: the last row first
    QCOMPARE(m_list->rowCount(), rows);
    // Positions on either side of the multiples of 4096 are checked, with the ends.
    for (int r : {0, 4095, 4096, 8191, 8192, rows - 1})
        QCOMPARE(m_list->cellText(r, ResultColumn::Name),
                 QStringLiteral("n%1").arg(rows - 1 - r, 5, 10, QLatin1Char('0')));
}

QTEST_GUILESS_MAIN(TestResultTable)
#include "tst_resulttable.moc"
