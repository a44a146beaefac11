/*
 * Tests the Find File window's file actions: Open, View, Log File, Help and F1, double-click and
 * the product link. Each test uses a FormFixture, whose recording shell and warning list stand in
 * for the desktop, and writes files into a FixtureTree. It then puts a row in the result table
 * with ShowRow, triggers an action and waits with Answered for fileActionAnswered, because the
 * desktop is asked on another thread. SlowDesktop parks a request inside the shell's open hook.
 * Tests use it to act while a launch is under way: sorting, moving the focus, clearing the rows,
 * or closing and destroying the window. Rows for data-driven tests come from the matching _data
 * slots through QFETCH.
 */
#include "FixtureTree.h"
#include "FormFixture.h"
#include "common/DateTimeValue.h"
#include "common/NumberText.h"

#include <QApplication>
#include <QHeaderView>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <thread>

namespace {
// The window joins Path and Name directly (ShowRow checks row.Path + row.Name), so folder must end
// in a separator. A logDate of 0 means the row has no log date.
FoundFile Row(const QString& folder, const QString& name, double logDate = 0) {
    FoundFile f;
    f.Name = name;
    f.Path = folder;
    f.LogFileDateRaw = logDate;
    f.Type = QStringLiteral("GEDCOM 5.5");
    return f;
}

// A window with one row, focused, whose focus notice has run (seen by the buttons it sets;
// where they stay as they were, a later notice sets them the same way).
void ShowRow(TFindFileForm& form, const FoundFile& row) {
    Controls(form).Results->AddResultRow(row);
    Controls(form).Results->focusRow(0);
    // The wait is over once Open's enabled state matches whether the file exists and Log File's
    // matches whether the row has a non-zero log date.
    const bool exists = QFileInfo(row.Path + row.Name).isFile();
    const bool logDate = row.LogFileDateRaw != 0;
    // qWaitFor gives up after its default timeout. Only a warning is printed then, and the
    // caller's own checks report the failure.
    if (!QTest::qWaitFor([&] {
            return Controls(form).OpenButton->isEnabled() == exists &&
                   Controls(form).LogFileButton->isEnabled() == logDate;
        }))
        qWarning("the focus notice did not come");
    // The buttons may already have matched before the notice ran. The extra wait lets that notice
    // run now, so it cannot change them after the test has started acting.
    QTest::qWait(ResultTable::kFocusNoticeDelayMs * 2);
}

// Runs file actions and waits until the window has handled the desktop's answer to each: the
// desktop is asked on another thread, and what the shell wrote down may be read only then.
[[nodiscard]] bool Answered(TFindFileForm& form, const std::function<void()>& actions,
                            int answers = 1) {
    // The spy exists before actions run, so an answer that arrives quickly is still counted.
    QSignalSpy spy(&form, &TFindFileForm::fileActionAnswered);
    actions();
    // This returns as soon as at least answers signals have come, within 10 s, and then requires
    // exactly that many. An extra answer already there at that moment fails the check.
    return QTest::qWaitFor([&] { return spy.count() >= answers; }, 10000) && spy.count() == answers;
}

// A desktop that takes its time: the request stays under way until the test releases it.
struct SlowDesktop {
    // entered is released from the shell's thread when a request begins. released is released by
    // the test to let the request finish.
    QSemaphore entered, released;
    void hold(RecordingShell& shell) {
        // This replaces any earlier onOpen hook. A test that also needs the "program" to write a
        // file has to write it from the test thread while the request is held.
        shell.onOpen = [this](const QString&) {
            entered.release();
            // Bounded, so that a window that waited for its desktop fails instead of hanging.
            released.tryAcquire(1, 20000);
        };
    }
    [[nodiscard]] bool waitUntilEntered() {
        // Polling through qWaitFor keeps the test thread's event loop running. tryAcquire takes
        // the permit, so each call waits for a new request.
        return QTest::qWaitFor([&] { return entered.tryAcquire(); }, 10000);
    }
};
} // namespace

// Qt Test runs each private slot as one test function, and a slot named X_data supplies the rows
// for X.
class TestFileActions : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openSuccessAndFailure();
    void openRefreshesLogDate();
    void openLeavesLogDateWhenAlreadyEnabled();
    void viewOfLogShowsDataFile();
    void logFileOfDataFileEvenWhenMissing();
    void pathWithBlanksIsOneArgument();
    void programsGetAbsolutePaths_data();
    void programsGetAbsolutePaths();
    void lookupsFallBackIndependently();
    void viewerFailureNamesItsViewer();
    void helpAndF1_data();
    void helpAndF1();
    void doubleClick();
    void productPageAndLinkColours();
    void nothingFocusedDoesNothing();
    void slowDesktopNeverStopsTheWindow();
    void openAnswerFindsItsRow_data();
    void openAnswerFindsItsRow();
    void closingWithLaunchUnderWay_data();
    void closingWithLaunchUnderWay();
};

void TestFileActions::openSuccessAndFailure() {
    FormFixture fx;
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    auto form = fx.makeForm();
    ShowRow(*form, Row(tree.root(), "smith.ged"));
    // The first Open succeeds and records the joined absolute path. No warning is shown.
    QVERIFY2(Answered(*form, [&] { Controls(*form).OpenButton->click(); }), "no answer to Open");
    QCOMPARE(fx.shell.opened, QStringList{tree.path("smith.ged")});
    QCOMPARE(fx.warnings.shown, QStringList());
    // Only the next request fails, so exactly one warning is expected, from the right-menu Open.
    fx.shell.openSucceeds = false;
    QVERIFY2(Answered(*form, [&] { Controls(*form).OpenRightMenu->trigger(); }),
             "no answer to Open");
    QCOMPARE(fx.warnings.shown,
             QStringList{"Could not find your default program for reading GEDCOM files."});
}

void TestFileActions::openRefreshesLogDate() {
    FormFixture fx;
    fx.installCompanion();
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    auto form = fx.makeForm();
    ShowRow(*form, Row(tree.root(), "smith.ged"));
    // The row was made with log date 0, so Log File starts disabled.
    QVERIFY(!Controls(*form).LogFileButton->isEnabled());
    // The associated program writes the log file before the shell returns; its content does not
    // matter here.
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7, 890));
    // The hook runs inside the shell's open on the desktop's thread, before the answer is sent.
    // The log file therefore exists when the window handles the answer.
    fx.shell.onOpen = [&](const QString&) {
        tree.write("smith.ged.log", "whatever it writes");
        tree.setModified("smith.ged.log", when);
    };
    QVERIFY2(Answered(*form, [&] { Controls(*form).OpenButton->click(); }), "no answer to Open");
    // Both cells come from the log file's modified time: the raw cell as general number text of
    // its date-time value, the display cell as date text.
    QCOMPARE(Controls(*form).Results->cellText(0, ResultColumn::LogFileDateRaw),
             GeneralNumberText(ToDateTimeValue(when)));
    QCOMPARE(Controls(*form).Results->cellText(0, ResultColumn::LogFileDate),
             DateTimeText(ToDateTimeValue(when)));
    // The refresh enables both the button and the right-menu item.
    QVERIFY2(Controls(*form).LogFileButton->isEnabled(), "Log File not enabled");
    QVERIFY2(Controls(*form).LogFileRightMenu->isEnabled(), "Log File menu item not enabled");
}

void TestFileActions::openLeavesLogDateWhenAlreadyEnabled() {
    FormFixture fx;
    fx.installCompanion();
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    tree.write("smith.ged.log", "Torvex version 1");
    auto form = fx.makeForm();
    // The row already has a non-zero log date, so Log File is enabled and a successful Open must
    // leave the raw cell as it was.
    ShowRow(*form, Row(tree.root(), "smith.ged", 43831.5));
    QVERIFY(Controls(*form).LogFileButton->isEnabled());
    const QString before = Controls(*form).Results->cellText(0, ResultColumn::LogFileDateRaw);
    QVERIFY2(Answered(*form, [&] { Controls(*form).OpenButton->click(); }), "no answer to Open");
    QCOMPARE(Controls(*form).Results->cellText(0, ResultColumn::LogFileDateRaw), before);
    // And a failed Open refreshes nothing either.
    FormFixture failing;
    failing.shell.openSucceeds = false;
    auto other = failing.makeForm();
    ShowRow(*other, Row(tree.root(), "smith.ged"));
    QVERIFY2(Answered(*other, [&] { Controls(*other).OpenButton->click(); }), "no answer to Open");
    QCOMPARE(Controls(*other).Results->cellText(0, ResultColumn::LogFileDateRaw),
             QStringLiteral("0"));
    QVERIFY2(!Controls(*other).LogFileButton->isEnabled(), "a failed Open enabled Log File");
}

void TestFileActions::viewOfLogShowsDataFile() {
    FormFixture fx;
    FixtureTree tree;
    // The name is in mixed case, so the check shows that the log suffix is removed without regard
    // to case and the rest keeps its case.
    tree.write("smith.GED.Log", "x");
    auto form = fx.makeForm();
    ShowRow(*form, Row(tree.root(), "smith.GED.Log"));
    QVERIFY2(Answered(*form, [&] { Controls(*form).ViewButton->click(); }), "no answer to View");
    QCOMPARE(fx.shell.started.size(), 1);
    // View of a log file row starts the viewer on the data file it belongs to.
    QCOMPARE(fx.shell.started[0].file, tree.path("smith.GED"));
    // The companion is installed after the window was made. Log File is enabled by hand because
    // the row's log date is 0.
    fx.installCompanion();
    Controls(*form).LogFileButton->setEnabled(true);
    // A found log file is shown itself.
    QVERIFY2(Answered(*form, [&] { Controls(*form).LogFileButton->click(); }),
             "no answer to Log File");
    // The second start gets the log file itself, with no second log suffix.
    QCOMPARE(fx.shell.started[1].file, tree.path("smith.GED.Log"));
}

void TestFileActions::logFileOfDataFileEvenWhenMissing() {
    FormFixture fx;
    fx.installCompanion();
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    auto form = fx.makeForm();
    // Only the data file exists. The non-zero log date enables Log File, and the viewer is handed
    // smith.ged.log without checking that it exists.
    ShowRow(*form, Row(tree.root(), "smith.ged", 43831.5));
    QVERIFY2(Answered(*form, [&] { Controls(*form).LogFileRightMenu->trigger(); }), "no answer");
    QCOMPARE(fx.shell.started.size(), 1);
    QCOMPARE(fx.shell.started[0].file, tree.path("smith.ged.log"));
}

void TestFileActions::pathWithBlanksIsOneArgument() {
    FormFixture fx;
    FixtureTree tree;
    tree.write("my family/the smiths.ged", Ged55());
    auto form = fx.makeForm();
    // Path keeps its trailing separator. The blanks in both folder and name must reach the shell
    // as one file string.
    ShowRow(*form, Row(tree.path("my family/"), "the smiths.ged"));
    QVERIFY2(Answered(*form, [&] { Controls(*form).ViewRightMenu->trigger(); }),
             "no answer to View");
    QCOMPARE(fx.shell.started[0].file, tree.path("my family/the smiths.ged"));
}

void TestFileActions::programsGetAbsolutePaths_data() {
    QTest::addColumn<QString>("command");
    QTest::newRow("Open") << "Open";
    QTest::newRow("View") << "View";
    QTest::newRow("Log File") << "Log File";
}

void TestFileActions::programsGetAbsolutePaths() {
    QFETCH(QString, command);
    // A Look-in typed relative, "-rf/": every program must get a path that is no option.
    FixtureTree tree;
    // The folder is named "-rf", so a relative path handed on would begin with "-" and could be
    // read as an option.
    tree.write("-rf/smith.ged", Ged55());
    // The working directory is restored before any QVERIFY. A failing QVERIFY returns from the
    // function and would otherwise leave the process in the temporary folder.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(tree.root()));
    // The expected path is built from the working directory as QDir reports it after the change.
    const QString cwd = QDir::currentPath();
    FormFixture fx;
    fx.installCompanion();
    auto form = fx.makeForm();
    ShowRow(*form, Row(QStringLiteral("-rf/"), "smith.ged", 43831.5));
    const bool answered = Answered(*form, [&] {
        if (command == QLatin1String("Open"))
            form->OpenButtonClick();
        else if (command == QLatin1String("View"))
            form->ViewButtonClick();
        else
            form->LogFileButtonClick();
    });
    QDir::setCurrent(before);
    QVERIFY2(answered, "no answer");
    // Open goes to shell.opened, while View and Log File go to shell.started. Joining both and
    // expecting one entry checks that each command asked the desktop exactly once.
    QStringList handed = fx.shell.opened;
    for (const RecordingShell::Start& start : fx.shell.started)
        handed << start.file;
    QCOMPARE(handed.size(), 1);
    // Example: with cwd "/tmp/t" and Log File, the expected path is "/tmp/t/-rf/smith.ged.log".
    const QString expected = cwd + QStringLiteral("/-rf/smith.ged") +
                             (command == QLatin1String("Log File") ? ".log" : "");
    QCOMPARE(handed[0], expected);
}

void TestFileActions::lookupsFallBackIndependently() {
    FormFixture fx;
    fx.installCompanion();
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    // View asks about the quoted readme path and finds a viewer; Log File asks about the bare
    // Readme.txt and finds none.
    fx.shell.associations.insert(QStringLiteral("\"/opt/quendal/Quendal Readme.txt\""),
                                 RecordingShell::entry("org.example.Editor.desktop", "Editor"));
    auto form = fx.makeForm();
    ShowRow(*form, Row(tree.root(), "smith.ged", 43831.5));
    QVERIFY2(Answered(
                 *form,
                 [&] {
                     Controls(*form).ViewButton->click();
                     Controls(*form).LogFileButton->click();
                 },
                 2),
             "no answers");
    // The lookups are recorded in the order asked: View first, with the quoted path, then Log
    // File, with the bare one.
    QCOMPARE(fx.shell.lookedUp,
             (QStringList{"\"/opt/quendal/Quendal Readme.txt\"", "/opt/quendal/Readme.txt"}));
    // View finds the association and starts that application by its id. Log File finds none and
    // falls back to the command. One lookup's result does not carry over to the other.
    QCOMPARE(fx.shell.started[0].application.id, QStringLiteral("org.example.Editor.desktop"));
    QCOMPARE(fx.shell.started[1].application,
             DesktopApplication::command(QStringLiteral("fallback-viewer")));
}

void TestFileActions::viewerFailureNamesItsViewer() {
    FormFixture fx;
    fx.installCompanion();
    fx.shell.startSucceeds = false;
    // This time only the bare path has an association, the opposite of
    // lookupsFallBackIndependently. View falls back and Log File gets "Log Viewer".
    fx.shell.associations.insert(QStringLiteral("/opt/quendal/Readme.txt"),
                                 RecordingShell::entry("org.example.Logs.desktop", "Log Viewer"));
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    auto form = fx.makeForm();
    ShowRow(*form, Row(tree.root(), "smith.ged", 43831.5));
    QVERIFY2(Answered(
                 *form,
                 [&] {
                     Controls(*form).ViewButton->click();
                     Controls(*form).LogFileButton->click();
                 },
                 2),
             "no answers");
    // The application by its Name; the fallback by its command.
    QCOMPARE(fx.warnings.shown,
             (QStringList{"The program \"fallback-viewer\" could not open the file(s).",
                          "The program \"Log Viewer\" could not open the file(s)."}));
}

void TestFileActions::helpAndF1_data() {
    QTest::addColumn<bool>("companion");
    QTest::newRow("without Torvex") << false;
    QTest::newRow("with Torvex") << true;
}

void TestFileActions::helpAndF1() {
    QFETCH(bool, companion);
    FormFixture fx;
    if (companion)
        fx.installCompanion();
    fx.shell.openSucceeds = false; // a failure shows nothing
    auto form = fx.makeForm();
    // F1 is delivered to the active window, so the form must be shown and active before the key
    // click.
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QVERIFY2(Answered(
                 *form,
                 [&] {
                     Controls(*form).HelpButton->click();
                     QTest::keyClick(form.get(), Qt::Key_F1);
                 },
                 2),
             "no answers to Help");
    // Both Help and F1 open the same help file under the install folder, with or without the
    // companion.
    const QString help = QStringLiteral("/opt/quendal/") + TFindFileForm::helpFileName();
    QCOMPARE(fx.shell.opened, (QStringList{help, help}));
    QCOMPARE(fx.warnings.shown, QStringList());
}

void TestFileActions::doubleClick() {
    FormFixture fx;
    FixtureTree tree;
    auto form = fx.makeForm();
    form->resize(800, 400);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // A double-click is a click followed by the double-click event, as the desktop delivers it.
    QSignalSpy answers(form.get(), &TFindFileForm::fileActionAnswered);
    // The table is still empty, so the click and double-click at this point must not ask the
    // desktop for anything.
    QTest::mouseClick(Controls(*form).FileNameList->viewport(), Qt::LeftButton, {},
                      QPoint(600, 100));
    QTest::mouseDClick(Controls(*form).FileNameList->viewport(), Qt::LeftButton, {},
                       QPoint(600, 100));
    // deleted.ged is never written, so Open is disabled. The double-click below still opens the
    // file, which shows it does not depend on that button.
    ShowRow(*form, Row(tree.root(), "deleted.ged")); // the file is gone: Open is disabled
    QCOMPARE(answers.count(), 0);                    // an empty table: nothing asked
    QVERIFY(!Controls(*form).OpenButton->isEnabled());
    fx.shell.openSucceeds = false;
    // A point 5 px below the top of row 0, at x = 200, lies inside that row.
    const int y = Controls(*form).FileNameList->rowViewportPosition(0) + 5;
    QVERIFY2(Answered(*form,
                      [&] {
                          QTest::mouseClick(Controls(*form).FileNameList->viewport(),
                                            Qt::LeftButton, {}, QPoint(200, y));
                          QTest::mouseDClick(Controls(*form).FileNameList->viewport(),
                                             Qt::LeftButton, {}, QPoint(200, y));
                      }),
             "no answer to the double-click");
    // The shell still gets the joined path although the file does not exist, and the failed open
    // gives the usual warning.
    QCOMPARE(fx.shell.opened, QStringList{tree.path("deleted.ged")});
    QCOMPARE(fx.warnings.shown,
             QStringList{"Could not find your default program for reading GEDCOM files."});
}

void TestFileActions::productPageAndLinkColours() {
    FormFixture fx;
    auto form = fx.makeForm();
    // The theme's link colours: unvisited, then visited while pointed at.
    const QColor link = form->palette().color(QPalette::Link);
    const QColor pointed = form->palette().color(QPalette::LinkVisited);
    QCOMPARE(Controls(*form).TrialURLLabel->palette().color(QPalette::WindowText), link);
    // Enter and Leave are sent straight to the label, so no real mouse movement is needed.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(Controls(*form).TrialURLLabel, &enter);
    QCOMPARE(Controls(*form).TrialURLLabel->palette().color(QPalette::WindowText), pointed);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(Controls(*form).TrialURLLabel, &leave);
    QCOMPARE(Controls(*form).TrialURLLabel->palette().color(QPalette::WindowText), link);
    QVERIFY2(
        Answered(*form, [&] { QTest::mouseClick(Controls(*form).TrialURLLabel, Qt::LeftButton); }),
        "no answer to the link");
    // The click hands the product page's web address to the shell, which records it in
    // webAddresses.
    QCOMPARE(fx.shell.webAddresses, QStringList{"https://www.torvex.example/torvex_qnd.php?prog"});
    // productPage() ends with the same page and query as the recorded address.
    QVERIFY(TFindFileForm::productPage().endsWith(QLatin1String("/torvex_qnd.php?prog")));
}

void TestFileActions::nothingFocusedDoesNothing() {
    FormFixture fx;
    auto form = fx.makeForm();
    QSignalSpy answers(form.get(), &TFindFileForm::fileActionAnswered);
    // With no rows there is nothing focused, so the three slots are called directly.
    form->OpenButtonClick();
    form->ViewButtonClick();
    form->LogFileButtonClick();
    // Anything asked would be answered after this queued call.
    bool later = false;
    QMetaObject::invokeMethod(
        form.get(), [&] { later = true; }, Qt::QueuedConnection);
    QVERIFY(QTest::qWaitFor([&] { return later; }));
    // No answers and no warnings mean none of the three calls asked the desktop.
    QCOMPARE(answers.count(), 0);
    QCOMPARE(fx.warnings.shown, QStringList());
}

void TestFileActions::slowDesktopNeverStopsTheWindow() {
    FormFixture fx;
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    tree.write("b/b.ged", Ged55());
    // The held Open fails, so its answer, once released, produces exactly one warning.
    fx.shell.openSucceeds = false;
    SlowDesktop desktop;
    desktop.hold(fx.shell);
    auto form = fx.makeForm();
    form->resize(800, 400);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // A second row is added so that the Name sort at 433 has rows to order.
    Controls(*form).Results->AddResultRow(Row(tree.root(), "a.ged"));
    ShowRow(*form, Row(tree.path("b/"), "b.ged"));
    QSignalSpy answers(form.get(), &TFindFileForm::fileActionAnswered);
    Controls(*form).OpenButton->click();
    QVERIFY2(desktop.waitUntilEntered(), "the desktop was never asked");

    // While the desktop holds the request, the window's event loop goes on: a queued call and
    // a timer run, and a header click sorts the table.
    bool queuedRan = false, timerRan = false;
    QMetaObject::invokeMethod(
        form.get(), [&] { queuedRan = true; }, Qt::QueuedConnection);
    QTimer::singleShot(1, form.get(), [&] { timerRan = true; });
    QVERIFY2(QTest::qWaitFor([&] { return queuedRan && timerRan; }),
             "the event loop stood still while the desktop was busy");
    QHeaderView* header = Controls(*form).FileNameList->horizontalHeader();
    // A point 10 px into the Name section of the header.
    const int x = header->sectionViewportPosition(int(ResultColumn::Name)) + 10;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    // The sort column has changed, which shows the header click was handled while the desktop
    // still held the request.
    QCOMPARE(Controls(*form).Results->sortColumn(), int(ResultColumn::Name));
    QCOMPARE(answers.count(), 0);
    QCOMPARE(fx.warnings.shown, QStringList());

    // The failure arrives once the desktop answers.
    desktop.released.release();
    QVERIFY2(QTest::qWaitFor([&] { return answers.count() == 1; }), "no answer after release");
    QCOMPARE(fx.warnings.shown,
             QStringList{"Could not find your default program for reading GEDCOM files."});
}

void TestFileActions::openAnswerFindsItsRow_data() {
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("refreshed");    // the opened file's row gets its log date
    QTest::addColumn<bool>("logFileAfter"); // Log File enabled afterwards
    // "refreshed": the answer still updates the opened file's row wherever it now is.
    // "logFileAfter": Log File is enabled only if that row is still focused. After a clear there
    // is no row to update.
    QTest::newRow("nothing changed") << "nothing" << true << true;
    QTest::newRow("sorted, still focused") << "sort" << true << true;
    QTest::newRow("focus moved to another row") << "focus other" << true << false;
    QTest::newRow("table cleared") << "clear" << false << false;
}

void TestFileActions::openAnswerFindsItsRow() {
    QFETCH(QString, meanwhile);
    QFETCH(bool, refreshed);
    QFETCH(bool, logFileAfter);
    FormFixture fx;
    fx.installCompanion();
    FixtureTree tree;
    tree.write("z.ged", Ged55());
    tree.write("a.ged", Ged55());
    SlowDesktop desktop;
    desktop.hold(fx.shell);
    auto form = fx.makeForm();
    ResultTable& list = *Controls(*form).Results;
    list.AddResultRow(Row(tree.root(), "z.ged"));
    list.AddResultRow(Row(tree.root(), "a.ged"));
    // Rows keep their insertion order until sorted, so row 0 is z.ged.
    list.focusRow(0); // z.ged
    // The focus notice enables Open; on a loaded machine it may come later than its delay.
    QVERIFY2(QTest::qWaitFor([&] { return Controls(*form).OpenButton->isEnabled(); }),
             "Open was not enabled for the focused row");
    QSignalSpy answers(form.get(), &TFindFileForm::fileActionAnswered);
    Controls(*form).OpenButton->click();
    QVERIFY2(desktop.waitUntilEntered(), "the desktop was never asked");
    // The log is written from the test thread while the request is held, because SlowDesktop
    // replaced the shell's open hook.
    tree.write("z.ged.log", "written by the program");

    if (meanwhile == QLatin1String("sort"))
        list.headerClick(int(ResultColumn::Name)); // a.ged first now
    else if (meanwhile == QLatin1String("focus other"))
        list.focusRow(1);
    else if (meanwhile == QLatin1String("clear"))
        list.clearRows();
    // Lets the focus notice after a focus change run before the answer, so the buttons reflect the
    // new focus first.
    QTest::qWait(ResultTable::kFocusNoticeDelayMs * 2);
    desktop.released.release();
    QVERIFY2(QTest::qWaitFor([&] { return answers.count() == 1; }), "no answer after release");

    // Only z.ged's row may have a log date, and only when refreshed is true. After "clear" the
    // loop runs over zero rows.
    for (int row = 0; row < list.rowCount(); ++row) {
        const bool opened = list.cellText(row, ResultColumn::Name) == QLatin1String("z.ged");
        // A row without a log date shows "0" in the raw cell.
        const bool hasDate = list.cellText(row, ResultColumn::LogFileDateRaw) != QLatin1String("0");
        QVERIFY2(hasDate == (opened && refreshed),
                 qPrintable(QStringLiteral("row %1 (%2): log date %3")
                                .arg(row)
                                .arg(list.cellText(row, ResultColumn::Name),
                                     list.cellText(row, ResultColumn::LogFileDateRaw))));
    }
    QCOMPARE(Controls(*form).LogFileButton->isEnabled(), logFileAfter);
    QCOMPARE(Controls(*form).LogFileRightMenu->isEnabled(), logFileAfter);
}

void TestFileActions::closingWithLaunchUnderWay_data() {
    QTest::addColumn<bool>("answerBeforeDestruction");
    QTest::newRow("answer queued when the window goes") << true;
    QTest::newRow("desktop released after the close") << false;
}

void TestFileActions::closingWithLaunchUnderWay() {
    QFETCH(bool, answerBeforeDestruction);
    FormFixture fx;
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    fx.shell.openSucceeds = false;
    SlowDesktop desktop;
    desktop.hold(fx.shell);
    auto form = fx.makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    ShowRow(*form, Row(tree.root(), "smith.ged"));
    // The failing Open is held, so the window is closed while its launch is under way.
    Controls(*form).OpenButton->click();
    QVERIFY2(desktop.waitUntilEntered(), "the desktop was never asked");
    // The close itself never waits for the desktop.
    QVERIFY2(form->close(), "the close was refused");
    QVERIFY(!form->isVisible());
    // The answer is released before the window is destroyed, so it is queued to a window that is
    // going.
    if (answerBeforeDestruction) {
        // The destruction waits for the request under way, whose answer is then queued to a
        // window that is going.
        desktop.released.release();
        form.reset();
    } else {
        // The desktop answers from elsewhere, before or while the window waits for it.
        std::thread releaser([&] { desktop.released.release(); });
        form.reset();
        releaser.join();
    }
    // Neither crashed nor hung; the answer to a window that is gone is dropped.
    QCoreApplication::processEvents();
    QCOMPARE(fx.warnings.shown, QStringList());
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFileActions)
#include "tst_fileactions.moc"
