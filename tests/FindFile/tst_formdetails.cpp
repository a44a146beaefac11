/*
 * Runs a real search over a two-file fixture tree in a shown window, then checks the details pane
 * against the table's focused row. SearchedForm does the setup and returns an empty pointer if the
 * window never shows or the search never ends. Each test drives the pane through its context-menu
 * action or through Alt+Enter, and checks the pane's visibility, the action's checked state and
 * the pane's text.
 */
#include "FixtureTree.h"
#include "FormFixture.h"
#include "TFindFileFormProbe.h"

#include <QLineEdit>
#include <QTest>

// The details pane in the window: toggled from the context menu and with Alt+Enter, following
// the focused row; Enter keeps its meaning.
class TestFormDetails : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paneFollowsTheFocusedRow();
    void altEnterTogglesAndStartsNoSearch();
};

namespace {

// Waits up to 20 s until the running flag is off and the Find button is enabled again. Returns
// false on timeout.
bool WaitForSearchEnd(TFindFileForm& form) {
    return QTest::qWaitFor(
        [&] { return !form.searchRunning() && Controls(form).FindButton->isEnabled(); }, 20000);
}

// Joins the Path and Name cells with nothing between them. Pane text is matched against this
// string.
QString RowFullName(TFindFileForm& form, int row) {
    return Controls(form).Results->cellText(row, ResultColumn::Path) +
           Controls(form).Results->cellText(row, ResultColumn::Name);
}

// A searched window over two files, one of them with an encoding mismatch.
std::unique_ptr<TFindFileForm> SearchedForm(FormFixture& fx, FixtureTree& tree) {
    tree.write("smith.ged", Ged55());
    tree.write("jones.ged",
               "0 HEAD\r\n1 CHAR ANSEL\r\n0 @I1@ INDI\r\n1 NAME M\xC3\xBCller\r\n0 TRLR\r\n");
    auto form = fx.makeForm();
    form->show();
    // Failures return an empty pointer because QVERIFY can only be used in void functions. The
    // test checks the pointer instead.
    if (!QTest::qWaitForWindowExposed(form.get()))
        return {};
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).FindButton->click();
    if (!WaitForSearchEnd(*form))
        return {};
    return form;
}

} // namespace

void TestFormDetails::paneFollowsTheFocusedRow() {
    FormFixture fx;
    FixtureTree tree;
    auto form = SearchedForm(fx, tree);
    QVERIFY2(form, "the search did not end");
    auto c = Controls(*form);
    QCOMPARE(c.Results->rowCount(), 2);
    QVERIFY2(!c.DetailsPane->isVisible(), "the pane is hidden until asked for");
    QVERIFY2(c.MouseRightMenu->actions().contains(c.DetailsRightMenu), "no Details menu item");

    // The focused row may appear after the search ends, so this waits for it before showing the
    // pane.
    QTRY_VERIFY(c.Results->focusedRow().has_value());
    c.DetailsRightMenu->trigger();
    QVERIFY2(c.DetailsPane->isVisible(), "the menu item shows the pane");
    QVERIFY2(c.DetailsRightMenu->isChecked(), "the menu item is checked while the pane shows");
    const int first = *c.Results->focusedRow();
    QTRY_VERIFY2(c.DetailsPane->text().startsWith(RowFullName(*form, first) + u'\n'),
                 qPrintable(c.DetailsPane->text()));

    // With exactly two rows this picks the other one: a first of 0 gives 1, and a first of 1 gives
    // 0.
    const int other = 1 - first;
    c.Results->focusRow(other);
    QTRY_VERIFY2(c.DetailsPane->text().startsWith(RowFullName(*form, other) + u'\n'),
                 qPrintable(c.DetailsPane->text()));
    // Row order is not fixed, so the jones row is found by its name.
    const int jonesRow = RowFullName(*form, 0).endsWith(QLatin1String("jones.ged")) ? 0 : 1;
    c.Results->focusRow(jonesRow);
    QTRY_VERIFY2(c.DetailsPane->text().contains(
                     QStringLiteral("Mismatch: Declared ANSEL, but the bytes are UTF-8.")),
                 qPrintable(c.DetailsPane->text()));

    c.DetailsRightMenu->trigger();
    QVERIFY2(!c.DetailsPane->isVisible(), "the menu item hides the pane again");
    QVERIFY2(!c.DetailsRightMenu->isChecked(), "unchecked when hidden");
}

void TestFormDetails::altEnterTogglesAndStartsNoSearch() {
    FormFixture fx;
    FixtureTree tree;
    auto form = SearchedForm(fx, tree);
    QVERIFY2(form, "the search did not end");
    auto c = Controls(*form);
    // Saved so the test can show that Alt+Enter left the status line unchanged.
    const QString status = c.StatusBar1->text();
    c.FileNameList->setFocus();
    QTest::keyClick(c.FileNameList, Qt::Key_Return, Qt::AltModifier);
    QVERIFY2(c.DetailsPane->isVisible(), "Alt+Enter in the table shows the pane");
    QVERIFY2(!form->searchRunning(), "Alt+Enter started a search");
    QCOMPARE(c.StatusBar1->text(), status);
    QTRY_VERIFY2(!c.DetailsPane->path().isEmpty(), "the pane asks about the focused row");

    // Alt+Enter in the look-in box hides the pane. It must neither search nor change the box's
    // text.
    c.LookInEdit->setFocus();
    QTest::keyClick(c.LookInEdit->lineEdit(), Qt::Key_Return, Qt::AltModifier);
    QVERIFY2(!c.DetailsPane->isVisible(), "Alt+Enter in a box hides the pane");
    QVERIFY2(!form->searchRunning(), "Alt+Enter in a box started a search");
    QCOMPARE(c.LookInEdit->currentText(), tree.root());
}

QTEST_MAIN(TestFormDetails)
#include "tst_formdetails.moc"
