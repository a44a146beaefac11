/*
 * Drives the find-files window end to end through FormFixture, which supplies its settings store,
 * records the warnings it shows and answers its folder picker, while FixtureTree builds folders of
 * .ged files to search. Each test builds a form, sets its edits, clicks its buttons and then
 * checks the status line, result rows, enabled controls and the values written back to the store.
 * Runs are waited for with WaitForSearchEnd, which keeps handling events so that what the worker
 * posts reaches the window. The settings tests swap in faulty file calls, an unwritable or full
 * disk or a damaged file, and require one warning each and an intact file. The lifetime tests
 * close or destroy the window mid-run and use SubfolderOpens to see whether the walk was cut
 * short.
 */
#include "FaultyFileCalls.h"
#include "FileContents.h"
#include "FindFile/StatusLine.h"
#include "FixtureTree.h"
#include "FormFixture.h"
#include "SmallTmpfs.h"
#include "platform/SettingsFile.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTimer>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace {
// Lists the drop-down's recent entries in their order, not its edit text, so tests can compare the
// remembered history with a plain QStringList.
QStringList Items(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Both conditions are needed: the worker can have stopped before the window has handled its end
// and enabled Find again. qWaitFor keeps handling events while it polls, so posted results reach
// the window; false after 20 seconds.
bool WaitForSearchEnd(TFindFileForm& form) {
    return QTest::qWaitFor(
        [&] { return !form.searchRunning() && Controls(form).FindButton->isEnabled(); }, 20000);
}

// Writes a settings file before the form loads it, at the same path the tests compare against;
// WriteOnly truncates any earlier file. True only if the file opened and every byte was written.
bool PutSettings(const FormFixture& fx, const QByteArray& bytes) {
    QDir(fx.config.path()).mkpath("Software");
    QFile file(fx.config.filePath("Software/Torvex-Quendal.ini"));
    // Comparing the written count with the size catches a short write, which a full or small disk
    // could give.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Makes a warning that names `text` expected, and any other warning about settings a failure.
void ExpectOnlySettingsWarning(const QString& text) {
    // ignoreMessage absorbs exactly one occurrence of this text, so a second identical warning is
    // not absorbed and then matches the pattern below.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
    // Matches "settings" or "Settings" anywhere in a warning, so any other complaint about
    // settings fails the current test.
    QTest::failOnWarning(QRegularExpression("[Ss]ettings"));
}

// The three ways the settings file is made unreadable in settingsThatCannotBeRead, one data row
// each.
enum class Unreadable { Folder, NoPermission, OverLimit };

// File i goes to folder d(i mod 20), so all 20 subfolders are used once files reaches 20; 300
// files give 15 per folder, and with the root the walk meets 21 folders. Example: i = 23 writes
// d3/f23.ged.
void MakeTree(const FixtureTree& tree, int files) {
    for (int i = 0; i < files; ++i)
        tree.write(QStringLiteral("d%1/f%2.ged").arg(i % 20).arg(i), Ged55());
}

// Counts the subfolders of a folder opened from now on, each once, as the system reports them
// (Linux only; elsewhere nothing is watched). An open is reported before it returns: once a
// thread has ended, every folder it opened is counted.
class SubfolderOpens {
public:
    // Without a usable watch the descriptor stays -1, watching() reports false and count() reports
    // only names already gathered.
    explicit SubfolderOpens(const QString& folder) {
#ifdef Q_OS_LINUX
        // Non-blocking so that count() can drain the queue and stop when read finds nothing left
        // instead of waiting for the next event.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        // IN_OPEN on a folder reports opens of the folder itself and of the entries directly in
        // it, not of deeper levels.
        if (m_fd >= 0 &&
            ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
#else
        Q_UNUSED(folder);
#endif
    }
    // Closing the descriptor removes the watch with it.
    ~SubfolderOpens() {
#ifdef Q_OS_LINUX
        if (m_fd >= 0)
            ::close(m_fd);
#endif
    }
    // Copying would share one descriptor between two objects and close it twice.
    SubfolderOpens(const SubfolderOpens&) = delete;
    SubfolderOpens& operator=(const SubfolderOpens&) = delete;

    bool watching() const {
        return m_fd >= 0;
    }
    // Reads every queued event and adds each subfolder name to the set; the set persists, so later
    // calls add to earlier ones and a folder opened twice still counts once.
    int count() {
#ifdef Q_OS_LINUX
        // The buffer must be aligned for inotify_event because records are read in place through a
        // cast.
        alignas(inotify_event) char buffer[4096];
        qint64 size;
        // Stops when read returns 0 or -1; with the non-blocking descriptor an empty queue gives
        // -1, and so does a descriptor of -1.
        while ((size = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (qint64 at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // IN_ISDIR marks the opened entry as a folder; an event with no name is about the
                // watched folder itself.
                if ((event->mask & IN_ISDIR) && event->len > 0) // not the folder itself
                    m_names.insert(QByteArray(event->name));
                // Each record is its fixed header followed by len bytes of name, so the next
                // record starts that far on.
                at += qint64(sizeof(inotify_event)) + event->len;
            }
        }
#endif
        // With 20 subfolders in the fixture tree, a count below 20 means the walk stopped before
        // opening them all.
        return int(m_names.size());
    }

private:
    // -1 means nothing is watched, off Linux always.
    int m_fd = -1;
    // Folder names rather than events, so repeated opens of one folder are counted once.
    QSet<QByteArray> m_names;
};
} // namespace

// Needed for QTest::addColumn<Unreadable>; the macro has to stand outside the anonymous namespace,
// after it closes.
Q_DECLARE_METATYPE(Unreadable)

class TestFindFileForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs these slots in declaration order, each _data slot feeding the test slot of the
    // same name, so this list and not the order of the definitions below decides the run order.
    void startWithoutCompanion();
    void startWithCompanion();
    void lookInFromStoreEvenIfMissing();
    void emptyTypeWarns();
    void emptyLookInWarns();
    void separatorAppended();
    void lookInThatCannotBeSearched_data();
    void lookInThatCannotBeSearched();
    void searchOverTree();
    void decodeAsDetectedRemembered_data();
    void decodeAsDetectedRemembered();
    void decodeAsDetectedOffAddsNothing();
    void decodeAsDetectedSearches_data();
    void decodeAsDetectedSearches();
    void stopDuringSearch();
    void workerNeverWaitsForTheWindow();
    void enterStartsSearchEscapeStops();
    void recentListsAtTenAndCaseChange();
    void clearKeepsEntries();
    void browse();
    void settingsRoundTripWithGaps();
    void emptyContainingTextEntryKept();
    void closingDuringLongSearch();
    void settingsThatCannotBeWritten();
    void damagedSettingsFile();
    void settingsThatCannotBeRead_data();
    void settingsThatCannotBeRead();
    void settingsSurviveFullDisk();
    void closeWritesSettingsOnce();
    void closeKeepsWhatItDidNotLoad();
    void destroyingDuringLongSearch();
    void closingDuringSearchFiftyTimes();
    void stopAtEveryStage_data();
    void stopAtEveryStage();
    void longStatusLineKeepsTheWindowsWidth();
    void screenshots();
};

// Checks the window as it first appears with nothing stored and no companion installed.
void TestFindFileForm::startWithoutCompanion() {
    FormFixture fx;
    auto form = fx.makeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Quendal 1.0.1"));
    QVERIFY(!Controls(*form).CompanionInstalled);
    QCOMPARE(Items(Controls(*form).TypeDropdown),
             (QStringList{"GEDCOM Files (*.ged)", "All Files (*.*)", "All Files except *.ged",
                          "GEDZIP Files (*.gdz)"}));
    // The first of the four types is the one selected at start.
    QCOMPARE(Controls(*form).TypeDropdown->currentText(), QStringLiteral("GEDCOM Files (*.ged)"));
    QVERIFY(Controls(*form).LogFileButton->isHidden());
    QVERIFY(Controls(*form).InWhatGroup->isHidden());
    QVERIFY(!Controls(*form).TryTorvexLabel->isHidden());
    QVERIFY(!Controls(*form).TrialURLLabel->isHidden());
    // Open, View, Details, the table commands between two separators, Help (see tst_tablewindow).
    QCOMPARE(Controls(*form).MouseRightMenu->actions().size(), 9);
    QVERIFY(!Controls(*form).MouseRightMenu->actions().contains(Controls(*form).LogFileRightMenu));
    QVERIFY(Controls(*form).FileNameList->isColumnHidden(int(ResultColumn::LogFileDate)));
    // With no stored look-in folder the box starts on the fixture's documents folder.
    QCOMPARE(Controls(*form).LookInEdit->currentText(), fx.documents);
    for (QPushButton* b :
         {Controls(*form).OpenButton, Controls(*form).ViewButton, Controls(*form).LogFileButton,
          Controls(*form).StopButton, Controls(*form).ClearButton})
        QVERIFY(!b->isEnabled());
    QVERIFY2(Controls(*form).FindButton->isEnabled(), "Find is disabled at start");
    QVERIFY2(Controls(*form).BrowseButton->isEnabled(), "Browse is disabled at start");
    QVERIFY2(Controls(*form).HelpButton->isEnabled(), "Help is disabled at start");
    for (QAction* a : {Controls(*form).OpenRightMenu, Controls(*form).ViewRightMenu,
                       Controls(*form).LogFileRightMenu})
        QVERIFY(!a->isEnabled());
    // Starting alone records the program folder under Location, though the test stored nothing.
    QCOMPARE(fx.stored("\\Location", "Path"), QStringLiteral("/opt/quendal/"));
    // The program's settings key exists after start even though nothing was stored before.
    QVERIFY(fx.medium->keyExists("\\Software\\Torvex-Quendal"));
    QVERIFY(!Controls(*form).Animate1->isRunning());
    QVERIFY(Controls(*form).StatusBar1->text().isEmpty());
}

// A status line far wider than the window must be shortened in its showing only, without widening
// the window or its minimum size.
void TestFindFileForm::longStatusLineKeepsTheWindowsWidth() {
    FormFixture fx;
    auto form = fx.makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const int width = form->width();
    const int minimumWidth = form->minimumSizeHint().width();
    auto* status = static_cast<StatusLine*>(Controls(*form).StatusBar1);
    // 300 repetitions make the line several thousand characters long, far wider than any screen.
    const QString line = QStringLiteral("Searching (5 files found in 2 folders) ... /") +
                         QStringLiteral("deep/").repeated(300) + QStringLiteral("smith.ged");
    status->setText(line);
    // Lets the layout react to the new text before the widths are measured again.
    QCoreApplication::processEvents();
    QCOMPARE(form->minimumSizeHint().width(), minimumWidth);
    QCOMPARE(form->width(), width);
    QCOMPARE(status->text(), line); // the whole line is kept, only its showing is shortened
    const QString shown = status->shownText();
    QVERIFY2(shown.size() < line.size(), qPrintable(shown));
    // The start and the end survive, so the shortening happens in the middle of the line.
    QVERIFY2(shown.startsWith(QStringLiteral("Searching")), qPrintable(shown));
    QVERIFY2(shown.endsWith(QStringLiteral("smith.ged")), qPrintable(shown));
    status->setText(QStringLiteral("Search ended (5 files found in 2 folders)"));
    // A short line is shown whole.
    QCOMPARE(status->shownText(), status->text());
}

void TestFindFileForm::startWithCompanion() {
    FormFixture fx;
    fx.installCompanion();
    auto form = fx.makeForm();
    QVERIFY(Controls(*form).CompanionInstalled);
    // Three more types come with the companion: seven in all, and the last one moves from index 3
    // to index 6.
    QCOMPARE(Controls(*form).TypeDropdown->count(), 7);
    QCOMPARE(Controls(*form).TypeDropdown->itemText(6), QStringLiteral("GEDZIP Files (*.gdz)"));
    QVERIFY(!Controls(*form).LogFileButton->isHidden());
    QVERIFY(!Controls(*form).InWhatGroup->isHidden());
    // The companion's trial prompt and link are hidden once it is installed.
    QVERIFY2(Controls(*form).TryTorvexLabel->isHidden(), "the Try Torvex label is shown");
    QVERIFY2(Controls(*form).TrialURLLabel->isHidden(), "the trial link is shown");
    // One more than the nine of startWithoutCompanion.
    QCOMPARE(Controls(*form).MouseRightMenu->actions().size(), 10); // and Log File
    QVERIFY(!Controls(*form).FileNameList->isColumnHidden(int(ResultColumn::LogFileDate)));
}

// A stored look-in folder is shown as it is, even when it no longer exists.
void TestFindFileForm::lookInFromStoreEvenIfMissing() {
    FormFixture fx;
    fx.store("LookIn1", "/no/longer/there/");
    fx.store("LookIn2", "/second/");
    auto form = fx.makeForm();
    QCOMPARE(Controls(*form).LookInEdit->currentText(), QStringLiteral("/no/longer/there/"));
    QCOMPARE(Items(Controls(*form).LookInEdit), (QStringList{"/no/longer/there/", "/second/"}));
    // A program folder already recorded stays as it was.
    FormFixture moved;
    // The key is written straight into the medium, so the fixture's start-up value never comes
    // into play.
    moved.medium->writeText("\\Software\\Torvex-Quendal\\Location", "Path", "/first/place/");
    auto again = moved.makeForm();
    QCOMPARE(moved.stored("\\Location", "Path"), QStringLiteral("/first/place/"));
}

// The Open button is enabled by hand first, so the later check shows that a refused Find turns it
// off.
void TestFindFileForm::emptyTypeWarns() {
    FormFixture fx;
    auto form = fx.makeForm();
    form->show();
    // Focus checks below only hold in an active window, so the test waits for activation.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Controls(*form).OpenButton->setEnabled(true);
    Controls(*form).TypeDropdown->setEditText(QString());
    Controls(*form).FindButton->click();
    QCOMPARE(fx.warnings.shown, QStringList{"Enter file type"});
    QVERIFY(Controls(*form).TypeDropdown->hasFocus());
    QVERIFY(!form->searchRunning());
    QVERIFY2(!Controls(*form).OpenButton->isEnabled(), "the Open button stayed enabled");
    QVERIFY2(!Controls(*form).OpenRightMenu->isEnabled(), "the Open menu item is enabled");
    QVERIFY(Controls(*form).FindButton->isEnabled());
}

// Same as emptyTypeWarns but for an empty look-in folder: warning, focus back to the box, no run.
void TestFindFileForm::emptyLookInWarns() {
    FormFixture fx;
    auto form = fx.makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Controls(*form).LookInEdit->setEditText(QString());
    Controls(*form).FindButton->click();
    QCOMPARE(fx.warnings.shown, QStringList{"Enter folder to look in"});
    QVERIFY(Controls(*form).LookInEdit->hasFocus());
    QVERIFY(!form->searchRunning());
}

// The fixture root ends with a separator; chop(1) removes it, and the test expects Find to put it
// back in the box before the run.
void TestFindFileForm::separatorAppended() {
    FormFixture fx;
    FixtureTree tree;
    auto form = fx.makeForm();
    QString root = tree.root();
    root.chop(1);
    Controls(*form).LookInEdit->setEditText(root);
    Controls(*form).FindButton->click();
    QCOMPARE(Controls(*form).LookInEdit->currentText(), tree.root());
    QVERIFY(WaitForSearchEnd(*form));
    // The run succeeds on the corrected folder, so nothing is warned.
    QVERIFY(fx.warnings.shown.isEmpty());
}

// A look-in folder that does not exist, is no folder or cannot be listed is refused before a
// run starts, with the system's reason; nothing else changes.
void TestFindFileForm::lookInThatCannotBeSearched_data() {
    // The marker keeps the data rows independent of where the temporary tree lives; the test
    // function swaps it for the real root.
    QTest::addColumn<QString>("lookIn"); // "ROOT/" stands for the fixture tree's root
    QTest::addColumn<QString>("warning");
    QTest::newRow("missing folder") << "ROOT/missing"
                                    << "Cannot search \"ROOT/missing\": No such file or directory.";
    QTest::newRow("missing folder with separator")
        << "ROOT/missing/"
        << "Cannot search \"ROOT/missing/\": No such file or directory.";
    // smith.ged is written by the test function before the form starts, so this row names an
    // existing file.
    QTest::newRow("a file") << "ROOT/smith.ged"
                            << "Cannot search \"ROOT/smith.ged\": Not a directory.";
    // Blanks only are not empty, so not "Enter folder to look in"; no such folder either.
    QTest::newRow("blanks only") << "   "
                                 << "Cannot search \"   \": No such file or directory.";
}

// Puts the window into a used state, then checks that a refused Find changes nothing but the
// warning, the focus and the result buttons.
void TestFindFileForm::lookInThatCannotBeSearched() {
    QFETCH(QString, lookIn);
    QFETCH(QString, warning);
    FormFixture fx;
    FixtureTree tree;
    tree.write(QStringLiteral("smith.ged"), Ged55());
    QString root = tree.root();
    // The root ends with a separator, so chopping it turns "ROOT/missing" into a proper path: with
    // root "/tmp/t/" it reads "/tmp/t/missing".
    root.chop(1);
    lookIn.replace(QLatin1String("ROOT"), root);
    warning.replace(QLatin1String("ROOT"), root);
    // Gives the look-in box a recent entry, so an unchanged item list is a real check.
    fx.store("LookIn1", "/earlier/");
    auto form = fx.makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // A status text to see unchanged after the refusal.
    Controls(*form).StatusBar1->setText(QStringLiteral("before"));
    Controls(*form).OpenButton->setEnabled(true);
    Controls(*form).ViewButton->setEnabled(true);
    Controls(*form).LogFileButton->setEnabled(true);
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("smith"));
    // Focus starts on Find so that its move to the look-in box shows the refusal placed it there.
    Controls(*form).FindButton->setFocus();
    Controls(*form).LookInEdit->setEditText(lookIn);
    // Taken after the edit text is set, for comparison once Find has been refused.
    const QStringList lookInItems = Items(Controls(*form).LookInEdit);

    Controls(*form).FindButton->click();

    QCOMPARE(fx.warnings.shown, QStringList{warning});
    QVERIFY2(Controls(*form).LookInEdit->hasFocus(), "the focus did not return to the Look-in box");
    QVERIFY2(!form->searchRunning(), "a run started");
    // Neither a trailing separator is appended nor the path otherwise changed when the folder is
    // refused.
    QCOMPARE(Controls(*form).LookInEdit->currentText(), lookIn); // no separator appended
    QCOMPARE(Controls(*form).StatusBar1->text(), QStringLiteral("before"));
    QCOMPARE(Items(Controls(*form).LookInEdit), lookInItems);
    // The text typed into the containing box must not enter its history, as it does when a run
    // starts.
    QVERIFY2(Items(Controls(*form).ContainingTextBox).isEmpty(), "the recent texts changed");
    QVERIFY2(!Controls(*form).OpenButton->isEnabled(), "the Open button stayed enabled");
    QVERIFY2(!Controls(*form).OpenRightMenu->isEnabled(), "the Open menu item is enabled");
    QVERIFY2(!Controls(*form).ViewButton->isEnabled(), "the View button stayed enabled");
    QVERIFY2(!Controls(*form).ViewRightMenu->isEnabled(), "the View menu item is enabled");
    QVERIFY2(!Controls(*form).LogFileButton->isEnabled(), "the Log File button stayed enabled");
    QVERIFY2(!Controls(*form).LogFileRightMenu->isEnabled(), "the Log File menu item is enabled");
    QVERIFY2(Controls(*form).FindButton->isEnabled(), "Find is disabled");
    QVERIFY2(!Controls(*form).StopButton->isEnabled(), "Stop is enabled");
    QVERIFY2(Controls(*form).BrowseButton->isEnabled(), "Browse");
}

// Only the text "1" counts as on; anything else, including a missing value, leaves the check box
// off.
void TestFindFileForm::decodeAsDetectedRemembered_data() {
    QTest::addColumn<QString>("stored"); // "<none>": no value in the store
    QTest::addColumn<bool>("checked");
    QTest::newRow("nothing stored: off") << "<none>" << false;
    QTest::newRow("1: on") << "1" << true;
    QTest::newRow("0: off") << "0" << false;
    QTest::newRow("another text: off") << "yes" << false;
}

void TestFindFileForm::decodeAsDetectedRemembered() {
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    FormFixture fx;
    if (stored != QLatin1String("<none>"))
        fx.store(QStringLiteral("DecodeAsDetected"), stored);
    // A key the form does not use, to show that closing keeps it.
    fx.store(QStringLiteral("SomeLaterKey"), QStringLiteral("kept"));
    {
        auto form = fx.makeForm();
        QCOMPARE(Controls(*form).DecodeAsDetectedCheck->isChecked(), checked);
        // Inverting the state forces close to write a value that differs from what was loaded.
        Controls(*form).DecodeAsDetectedCheck->setChecked(!checked);
        // The inner block ends the form's life right after closing it, before the store is read.
        form->close();
    }
    // The flipped state is stored as "0" or "1", whatever text it was read from.
    QCOMPARE(fx.stored("\\FindFiles", "DecodeAsDetected"),
             checked ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(fx.stored("\\FindFiles", "SomeLaterKey"), QStringLiteral("kept"));
    auto again = fx.makeForm();
    QCOMPARE(Controls(*again).DecodeAsDetectedCheck->isChecked(), !checked);
}

// Closing with the default off must not add the key to a store that lacked it.
void TestFindFileForm::decodeAsDetectedOffAddsNothing() {
    FormFixture fx;
    {
        auto form = fx.makeForm();
        form->close();
    }
    QVERIFY2(!fx.has("\\FindFiles", "DecodeAsDetected"), "the default was written");
}

void TestFindFileForm::decodeAsDetectedSearches_data() {
    QTest::addColumn<bool>("decode");
    QTest::addColumn<int>("rows");
    QTest::newRow("off: by the mark alone") << false << 0;
    QTest::newRow("on: as detected") << true << 1;
}

// The searched name contains a non-ASCII letter, and the file declares UTF-8 in its header; only
// with decoding as detected does the text match and give one row.
void TestFindFileForm::decodeAsDetectedSearches() {
    QFETCH(bool, decode);
    QFETCH(int, rows);
    FormFixture fx;
    FixtureTree tree;
    tree.write("mueller.ged", QStringLiteral("0 HEAD\r\n1 CHAR UTF-8\r\n0 @I1@ INDI\r\n"
                                             "1 NAME Anna /M\u00FCller/\r\n0 TRLR\r\n")
                                  .toUtf8());
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("M\u00FCller"));
    Controls(*form).DecodeAsDetectedCheck->setChecked(decode);
    Controls(*form).FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    QCOMPARE(Controls(*form).Results->rowCount(), rows);
}

// NameContains ".ged" leaves out notes.txt, so two files match, one in the root and one in sub: "2
// files found in 2 folders".
void TestFindFileForm::searchOverTree() {
    FormFixture fx;
    FixtureTree tree;
    tree.write("smith.ged", Ged55());
    tree.write("sub/jones.ged",
               "0 HEAD\r\n1 SOUR PAF\r\n2 VERS 5.2.18.0\r\n1 GEDC\r\n2 VERS 5.5\r\n0 TRLR\r\n");
    tree.write("sub/notes.txt", "x");
    auto form = fx.makeForm();
    // Checks the results model's consistency through the whole run and fails the test on any
    // violation.
    QAbstractItemModelTester tester(Controls(*form).Results->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    Controls(*form).StatusBar1->setText(QStringLiteral("before"));
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).NameContainsDropdown->setEditText(QStringLiteral(".ged"));
    Controls(*form).FindButton->click();
    // Checked right after the click, so the button changes must happen when the run starts, not
    // later.
    QVERIFY(!Controls(*form).FindButton->isEnabled());
    QVERIFY(Controls(*form).StopButton->isEnabled());
    QVERIFY2(!Controls(*form).ClearButton->isEnabled(), "Clear is enabled during the search");
    QVERIFY2(!Controls(*form).BrowseButton->isEnabled(), "Browse is enabled during the search");
    QVERIFY(Controls(*form).Animate1->isRunning());
    QVERIFY(WaitForSearchEnd(*form));
    QCOMPARE(Controls(*form).StatusBar1->text(),
             QStringLiteral("Search ended (2 files found in 2 folders)"));
    QCOMPARE(Controls(*form).Results->rowCount(), 2);
    QCOMPARE(Controls(*form).Results->cellText(0, ResultColumn::Name), QStringLiteral("smith.ged"));
    // The program column joins the source line of the header with the version line under it.
    QCOMPARE(Controls(*form).Results->cellText(1, ResultColumn::Program),
             QStringLiteral("PAF 5.2.18.0"));
    QVERIFY2(!Controls(*form).StopButton->isEnabled(), "Stop is enabled after the search ended");
    QVERIFY2(Controls(*form).ClearButton->isEnabled(), "Clear is disabled after the search ended");
    QVERIFY2(Controls(*form).BrowseButton->isEnabled(),
             "Browse is disabled after the search ended");
    QVERIFY(!Controls(*form).Animate1->isRunning());
    // After the run the first row holds the focus.
    QCOMPARE(*Controls(*form).Results->focusedRow(), 0);
    // The searched folder becomes the first recent look-in entry.
    QCOMPARE(Items(Controls(*form).LookInEdit).first(), tree.root());
    QCOMPARE(Items(Controls(*form).NameContainsDropdown), QStringList{".ged"});
    QVERIFY(Items(Controls(*form).ContainingTextBox).isEmpty()); // an empty text is not remembered
    // QTRY because the first row's focus notice reaches the buttons after the end of the run,
    // through the event loop.
    QTRY_VERIFY(Controls(*form).OpenButton->isEnabled()); // the focus notice for the first row
    QVERIFY2(Controls(*form).ViewButton->isEnabled(), "View is disabled on the first row");
    QVERIFY2(!Controls(*form).LogFileButton->isEnabled(), "Log File is enabled without a log");
    QVERIFY(Controls(*form).OpenRightMenu->isEnabled());
}

// 4000 files with a content search keep the worker busy long enough for the immediate Stop to land
// during the run.
void TestFindFileForm::stopDuringSearch() {
    FormFixture fx;
    FixtureTree tree;
    MakeTree(tree, 4000);
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("HEAD"));
    Controls(*form).FindButton->click();
    Controls(*form).StopButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    QVERIFY2(Controls(*form).StatusBar1->text().startsWith(QStringLiteral("Search cancelled (")),
             qPrintable(Controls(*form).StatusBar1->text()));
    // The cancelled line counts files out of those looked at, for example "(3 out of 812 files
    // ...)".
    QVERIFY(Controls(*form).StatusBar1->text().contains(QLatin1String(" out of ")));
    // Starting the run put "HEAD" into the history, and the cancellation does not undo it.
    QCOMPARE(Items(Controls(*form).ContainingTextBox), QStringList{"HEAD"}); // lists still updated
    QVERIFY2(Controls(*form).FindButton->isEnabled(), "Find is disabled after the stop");
    QVERIFY2(!Controls(*form).StopButton->isEnabled(), "Stop is enabled after the stop");
    // Stop has no run to act on here, and the window keeps Find enabled.
    Controls(*form).StopButton->click(); // after the end: nothing
    QVERIFY(Controls(*form).FindButton->isEnabled());
}

// The worker hands everything over by posting: it reaches its end while the UI thread handles
// nothing, and the window then shows the whole run from what was posted, in order.
void TestFindFileForm::workerNeverWaitsForTheWindow() {
    // 300 files in 20 subfolders plus the root account for the "21 folders" of the expected line.
    FormFixture fx;
    FixtureTree tree;
    MakeTree(tree, 300);
    auto form = fx.makeForm();
    Controls(*form).StatusBar1->setText(QStringLiteral("before"));
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).IncludeSubfoldersCheck->setChecked(true);
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("GEDC"));
    Controls(*form).FindButton->click();
    // Blocks the UI thread until the worker ends; a worker that waited on the window would keep it
    // from ending in time, and this check would fail.
    QVERIFY2(form->waitForSearchWorker(QDeadlineTimer(60000)),
             "the worker did not end while the UI thread handled no events");
    // Nothing posted was handled during the wait, so status and table are still as they were
    // before the run.
    QCOMPARE(Controls(*form).StatusBar1->text(), QStringLiteral("before"));
    QCOMPARE(Controls(*form).Results->rowCount(), 0);
    // Only now are events handled, so the whole run arrives from the posted queue.
    QVERIFY(WaitForSearchEnd(*form));
    QCOMPARE(Controls(*form).StatusBar1->text(),
             QStringLiteral("Search ended (300 out of 300 files found in 21 folders)"));
    QCOMPARE(Controls(*form).Results->rowCount(), 300);
    // The table must leave bulk-update mode and draw again once the posted end is handled.
    QVERIFY2(!Controls(*form).Results->inBulkUpdate(), "the table stayed in bulk-update mode");
    QVERIFY2(Controls(*form).FileNameList->updatesEnabled(), "the table does not draw");
    QCOMPARE(*Controls(*form).Results->focusedRow(), 0);
    QCOMPARE(Items(Controls(*form).ContainingTextBox), QStringList{"GEDC"});
    QVERIFY2(Controls(*form).FindButton->isEnabled(), "Find is disabled after the search ended");
    QVERIFY2(!Controls(*form).StopButton->isEnabled(), "Stop is enabled after the search ended");
}

// Key presses go to the name box's line edit, as a user typing there would send them.
void TestFindFileForm::enterStartsSearchEscapeStops() {
    FormFixture fx;
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    auto form = fx.makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Controls(*form).LookInEdit->setEditText(tree.root());
    QTest::keyClick(Controls(*form).NameContainsDropdown->lineEdit(),
                    Qt::Key_Escape); // no search: nothing
    QVERIFY(!form->searchRunning());
    QTest::keyClick(Controls(*form).NameContainsDropdown->lineEdit(), Qt::Key_Return);
    QVERIFY(WaitForSearchEnd(*form));
    QCOMPARE(Controls(*form).StatusBar1->text(),
             QStringLiteral("Search ended (1 file found in 1 folder)"));
}

// Ten stored texts fill the history; a new one goes first and the oldest, text10, drops out. SMITH
// replaces smith rather than being added next to it.
void TestFindFileForm::recentListsAtTenAndCaseChange() {
    FormFixture fx;
    for (int i = 1; i <= 10; ++i)
        fx.store(QStringLiteral("ContainingText%1").arg(i), QStringLiteral("text%1").arg(i));
    fx.store("NameContains1", "smith");
    FixtureTree tree;
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("new"));
    Controls(*form).NameContainsDropdown->setEditText(QStringLiteral("SMITH"));
    Controls(*form).FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    const QStringList texts = Items(Controls(*form).ContainingTextBox);
    // The history stays at ten after the insert.
    QCOMPARE(texts.size(), 10);
    QCOMPARE(texts.first(), QStringLiteral("new"));
    QVERIFY(!texts.contains(QStringLiteral("text10")));
    // A second entry differing only in case is not added; the one entry shows the newest case.
    QCOMPARE(Items(Controls(*form).NameContainsDropdown), QStringList{"SMITH"});
}

// Clear empties the typed texts and the results but keeps the histories, the look-in folder and
// the status line.
void TestFindFileForm::clearKeepsEntries() {
    FormFixture fx;
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("HEAD"));
    Controls(*form).NameContainsDropdown->setEditText(QStringLiteral("a"));
    Controls(*form).FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    // A status text set after the run, to show that Clear leaves the status line alone.
    Controls(*form).StatusBar1->setText(QStringLiteral("kept"));
    Controls(*form).ClearButton->click();
    QVERIFY(Controls(*form).ContainingTextBox->currentText().isEmpty());
    QVERIFY(Controls(*form).NameContainsDropdown->currentText().isEmpty());
    QCOMPARE(Items(Controls(*form).ContainingTextBox), QStringList{"HEAD"});
    QCOMPARE(Controls(*form).LookInEdit->currentText(), tree.root());
    QCOMPARE(Controls(*form).Results->rowCount(), 0);
    QVERIFY2(!Controls(*form).ClearButton->isEnabled(), "Clear is enabled after clearing");
    QVERIFY2(!Controls(*form).OpenButton->isEnabled(), "the Open button is enabled after clearing");
    QVERIFY2(!Controls(*form).OpenRightMenu->isEnabled(),
             "the Open menu item is enabled after clearing");
    QCOMPARE(Controls(*form).StatusBar1->text(), QStringLiteral("kept"));
}

void TestFindFileForm::browse() {
    FormFixture fx;
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(QStringLiteral("/start"));
    // The picker stub returns this folder and records where it was started and whether Browse was
    // enabled meanwhile.
    fx.picker.answer = QStringLiteral("/chosen");
    Controls(*form).BrowseButton->click();
    QCOMPARE(fx.picker.startedAt, QStringLiteral("/start"));
    // Browse is disabled while the picker is open.
    QVERIFY(!fx.picker.browseButtonEnabledWhileOpen);
    QCOMPARE(Controls(*form).LookInEdit->currentText(), QStringLiteral("/chosen"));
    QVERIFY(Controls(*form).BrowseButton->isEnabled());
    // An empty answer stands for a cancelled picker; the look-in text must stay as it was.
    fx.picker.answer.reset(); // cancelled
    Controls(*form).BrowseButton->click();
    QCOMPARE(Controls(*form).LookInEdit->currentText(), QStringLiteral("/chosen"));
}

// Loading stops at the first missing number: LookIn1 and LookIn2 load, LookIn4 and LookIn11 do
// not. Closing leaves the unloaded keys untouched, so LookIn4 survives and later rejoins the list
// once LookIn3 fills the gap.
void TestFindFileForm::settingsRoundTripWithGaps() {
    FormFixture fx;
    fx.store("LookIn1", "/a/");
    fx.store("LookIn2", "/b/");
    fx.store("LookIn4", "/d/");
    fx.store("LookIn11", "/never/");
    {
        auto form = fx.makeForm();
        QCOMPARE(Items(Controls(*form).LookInEdit), (QStringList{"/a/", "/b/"}));
        form->close();
    }
    // Not loaded, yet kept in the store by the close.
    QCOMPARE(fx.stored("\\FindFiles", "LookIn4"), QStringLiteral("/d/"));
    // The close writes only the two entries it loaded, so no LookIn3 appears.
    QVERIFY(!fx.has("\\FindFiles", "LookIn3"));
    FixtureTree tree;
    {
        auto form = fx.makeForm();
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).FindButton->click();
        QVERIFY(WaitForSearchEnd(*form));
        form->close();
    }
    // The run pushed the root in front, so /a/ and /b/ move to LookIn2 and LookIn3.
    QCOMPARE(fx.stored("\\FindFiles", "LookIn1"), tree.root());
    QCOMPARE(fx.stored("\\FindFiles", "LookIn3"), QStringLiteral("/b/"));
    auto third = fx.makeForm();
    // LookIn3 now fills the gap, so the untouched LookIn4 loads again: four entries.
    QCOMPARE(Items(Controls(*third).LookInEdit), (QStringList{tree.root(), "/a/", "/b/", "/d/"}));
    // An empty LookIn value is skipped; "A, empty, B" loads as A, B.
    FormFixture gap;
    gap.store("LookIn1", "A");
    gap.store("LookIn2", "");
    gap.store("LookIn3", "B");
    {
        auto form = gap.makeForm();
        QCOMPARE(Items(Controls(*form).LookInEdit), (QStringList{"A", "B"}));
        form->close();
    }
    // The two loaded entries went back as LookIn1 and LookIn2, overwriting the empty value with B.
    QCOMPARE(gap.stored("\\FindFiles", "LookIn2"), QStringLiteral("B"));
    // LookIn3 still holds its old B, so the next load reads A, B, B.
    QCOMPARE(Items(Controls(*gap.makeForm()).LookInEdit), (QStringList{"A", "B", "B"}));
}

// Unlike look-in folders, an empty containing-text entry stays in the list and is written back as
// an empty value.
void TestFindFileForm::emptyContainingTextEntryKept() {
    FormFixture fx;
    fx.store("ContainingText1", "smith");
    fx.store("ContainingText2", "");
    {
        auto form = fx.makeForm();
        QCOMPARE(Items(Controls(*form).ContainingTextBox), (QStringList{"smith", ""}));
        form->close();
    }
    QVERIFY(fx.has("\\FindFiles", "ContainingText2"));
    QCOMPARE(fx.stored("\\FindFiles", "ContainingText2"), QString());
}

// 3000 files with a content search keep the run going while the window closes.
void TestFindFileForm::closingDuringLongSearch() {
    FormFixture fx;
    FixtureTree tree;
    MakeTree(tree, 3000);
    auto form = fx.makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).ContainingTextBox->setEditText(QStringLiteral("x"));
    Controls(*form).FindButton->click();
    QVERIFY(form->searchRunning());
    // The program's event loop ends when its window is closed, search or no search.
    QTimer::singleShot(0, form.get(), [&form] { form->close(); });
    QTimer guard; // ends the loop with 2 if closing did not
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, qApp, [] { qApp->exit(2); });
    guard.start(10000);
    // 0 means the loop ended because the window closed; 2 comes from the guard timer.
    QCOMPARE(qApp->exec(), 0);
    QVERIFY(!form->isVisible());
    QVERIFY(WaitForSearchEnd(*form));                         // the run winds down on its own
    QCOMPARE(fx.stored("\\FindFiles", "LookIn1"), QString()); // saved before the run ended
    QVERIFY(!fx.has("\\FindFiles", "ContainingText1"));
}

// The settings folder is a plain file, so the path beneath it cannot be created.
void TestFindFileForm::settingsThatCannotBeWritten() {
    // The configuration folder is a file: nothing can be created or written there, as on a
    // full or read-only disk. The program starts, searches and closes all the same.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("config"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();
    FormFixture fx;
    fx.medium = CreateIniSettingsMedium(dir.filePath("config"));
    FixtureTree tree;
    tree.write("a.ged", Ged55());
    // Said at start (the program folder) and at close (the lists), on stderr.
    const QString text =
        QStringLiteral("Settings are not saved: cannot write \"%1\": cannot "
                       "create the folder.")
            .arg(QDir::toNativeSeparators(dir.filePath("config/Software/Torvex-Quendal.ini")));
    // The same text is expected twice, once at start and once at close, so it is ignored twice.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(text));
    auto form = fx.makeForm();
    // The first write failure is also shown in the status line at start.
    QCOMPARE(Controls(*form).StatusBar1->text(), text);
    // Without readable settings the documents folder is the default.
    QCOMPARE(Controls(*form).LookInEdit->currentText(), fx.documents);
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    QCOMPARE(Controls(*form).StatusBar1->text(),
             QStringLiteral("Search ended (1 file found in 1 folder)"));
    form->close();
    // The blocking file must still hold exactly its own content after the close.
    QVERIFY(blocker.open(QIODevice::ReadOnly));
    QCOMPARE(blocker.readAll(), QByteArray("not a folder"));
}

// Only the well-formed LookIn1 line is expected back; the unterminated LookIn2 and the surrounding
// bytes are not loaded.
void TestFindFileForm::damagedSettingsFile() {
    FormFixture fx;
    QDir(fx.config.path()).mkpath("Software");
    QFile file(fx.config.filePath("Software/Torvex-Quendal.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The array contains zero bytes, so the length written is sizeof minus the terminator, not a
    // C-string length.
    static const char damaged[] =
        "\x00\xff garbage\n[FindFiles]\nLookIn1=\"/kept/\"\nLookIn2=\"cut\n\x01\x02\n";
    file.write(damaged, sizeof damaged - 1);
    file.close();
    auto form = fx.makeForm();
    QCOMPARE(Items(Controls(*form).LookInEdit), QStringList{"/kept/"});
    form->close();
    // The close writes the loaded entry back without failing on the damage.
    QCOMPARE(fx.stored("\\FindFiles", "LookIn1"), QStringLiteral("/kept/"));
}

void TestFindFileForm::settingsThatCannotBeRead_data() {
    QTest::addColumn<Unreadable>("kind");
    QTest::addColumn<QString>("problem"); // %1: the settings file
    QTest::newRow("a folder in its place") << Unreadable::Folder << "\"%1\" is not a regular file";
    QTest::newRow("no permission")
        << Unreadable::NoPermission << "cannot read \"%1\": Permission denied";
    QTest::newRow("over 16 MiB") << Unreadable::OverLimit
                                 << "cannot read \"%1\": larger than 16 MiB";
}

// Each row makes the file unreadable in its own way; the window must start on defaults, warn once
// and leave the file exactly as it was.
void TestFindFileForm::settingsThatCannotBeRead() {
    QFETCH(Unreadable, kind);
    QFETCH(QString, problem);
    FormFixture fx;
    FaultyFileCalls calls;
    // The medium makes its file calls through calls, so failures can be injected and renames
    // counted.
    fx.medium = CreateIniSettingsMedium(fx.config.path(), calls);
    const QString path = fx.config.filePath("Software/Torvex-Quendal.ini");
    const QByteArray settings = "[FindFiles]\nLookIn1=\"/mine/\"\n";
    switch (kind) {
    case Unreadable::Folder:
        // A folder is created where the settings file would be.
        QVERIFY(QDir(fx.config.path()).mkpath("Software/Torvex-Quendal.ini"));
        break;
    case Unreadable::NoPermission: // as root ignores permissions, the system's answer is played
        QVERIFY(PutSettings(fx, settings));
        // Running as root would open the file anyway, so the failure is played back from the call
        // layer rather than set by file permissions.
        calls.failOn(FileCall::OpenForReading, EACCES);
        break;
    case Unreadable::OverLimit: {
        QVERIFY(PutSettings(fx, settings));
        QFile file(path);
        // One byte over the limit enlarges the file; the added bytes read as zeros.
        QVERIFY(file.resize(kSettingsFileLimit + 1));
        break;
    }
    }
    // Taken after the setup, to show the run and the close leave the file untouched.
    const QByteArray before = Fingerprint(path);
    const QString text = QStringLiteral("Settings are not saved: ") +
                         problem.arg(QDir::toNativeSeparators(path)) + QLatin1Char('.');
    ExpectOnlySettingsWarning(text); // once on stderr: not again at close
    FixtureTree tree;
    {
        auto form = fx.makeForm();
        QCOMPARE(Controls(*form).StatusBar1->text(), text);
        // The stored LookIn1 is not loaded, so the box shows the default and has no entries.
        QCOMPARE(Controls(*form).LookInEdit->currentText(), fx.documents); // defaults
        QCOMPARE(Controls(*form).LookInEdit->count(), 0);
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).FindButton->click();
        QVERIFY(WaitForSearchEnd(*form));
        form->close();
    }
    // Same fingerprint and no rename: nothing replaced or changed the unreadable file.
    QCOMPARE(Fingerprint(path), before);
    QCOMPARE(calls.count(FileCall::Rename), 0);
}

void TestFindFileForm::settingsSurviveFullDisk() {
    FormFixture fx;
    // The settings folder is mounted on a small separate file system that can be filled; where
    // that cannot be set up, the test is skipped with the reason.
    SmallTmpfs disk(fx.config.path(), 32);
    if (!disk.ready())
        QSKIP(qPrintable(disk.why()));
    const QByteArray settings = "[FindFiles]\nLookIn1=\"/a/\"\nLookIn2=\"/b/\"\n"
                                "ContainingText1=\"smith\"\nNameContains1=\"tree\"\n";
    QVERIFY(PutSettings(fx, settings));
    // Fills the disk after the settings are written, so they can still be read but nothing new
    // fits.
    QVERIFY2(disk.fill(), "the small disk never became full");
    const QString path = fx.config.filePath("Software/Torvex-Quendal.ini");
    const QString full =
        QStringLiteral("Settings are not saved: cannot write \"%1\": %2.")
            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    QTest::ignoreMessage(QtWarningMsg, qPrintable(full)); // the program folder, at start
    QTest::ignoreMessage(QtWarningMsg, qPrintable(full)); // the lists, at close
    FixtureTree tree;
    {
        auto form = fx.makeForm();
        QCOMPARE(Controls(*form).StatusBar1->text(), full);
        // Reading still works on the full disk, so the stored lists load.
        QCOMPARE(Items(Controls(*form).LookInEdit), (QStringList{"/a/", "/b/"}));
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).NameContainsDropdown->setEditText("x");
        Controls(*form).FindButton->click();
        QVERIFY(WaitForSearchEnd(*form));
        // The run added the tree root in front of /a/ and /b/.
        QCOMPARE(Items(Controls(*form).LookInEdit).size(), 3);
        form->close();
    }
    // The failed save left the old file byte for byte.
    QCOMPARE(Contents(path), settings);
    // Hidden entries are listed too, so any partly written file left beside the settings file
    // would show here.
    QCOMPARE(QDir(fx.config.filePath("Software"))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"Torvex-Quendal.ini"});
    // With space again, the next start loads the lists from before the full-disk session.
    QVERIFY(disk.free());
    auto next = fx.makeForm();
    QCOMPARE(Items(Controls(*next).LookInEdit), (QStringList{"/a/", "/b/"}));
    QCOMPARE(Items(Controls(*next).ContainingTextBox), QStringList{"smith"});
    QCOMPARE(Items(Controls(*next).NameContainsDropdown), QStringList{"tree"});
}

// All three lists start full at ten; the close must write them in one go and push each new entry
// in front.
void TestFindFileForm::closeWritesSettingsOnce() {
    FormFixture fx;
    for (const char* prefix : {"LookIn", "ContainingText", "NameContains"})
        for (int n = 1; n <= 10; ++n)
            fx.store(prefix + QString::number(n), QStringLiteral("%1 %2").arg(prefix).arg(n));
    FaultyFileCalls calls;
    fx.medium = CreateIniSettingsMedium(fx.config.path(), calls);
    FixtureTree tree;
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).ContainingTextBox->setEditText("new text");
    Controls(*form).NameContainsDropdown->setEditText("new name");
    Controls(*form).FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    // Counts are taken after the run, so only the calls made by the close are measured.
    const int renames = calls.count(FileCall::Rename);
    const int created = calls.count(FileCall::CreateExclusive);
    form->close();
    // One exclusive create and one rename for the close, however many entries and lists change.
    QCOMPARE(calls.count(FileCall::CreateExclusive) - created, 1);
    QCOMPARE(calls.count(FileCall::Rename) - renames, 1);
    QCOMPARE(fx.stored("\\FindFiles", "LookIn1"), tree.root());
    // The old ninth entry moves to tenth and the old tenth drops out.
    QCOMPARE(fx.stored("\\FindFiles", "LookIn10"), QStringLiteral("LookIn 9"));
    QCOMPARE(fx.stored("\\FindFiles", "ContainingText1"), QStringLiteral("new text"));
    QCOMPARE(fx.stored("\\FindFiles", "NameContains10"), QStringLiteral("NameContains 9"));
}

// Lines the form does not read stay where they are; changed values are rewritten in place and new
// keys go at the end of their group.
void TestFindFileForm::closeKeepsWhatItDidNotLoad() {
    // Lines of later versions, of the companion and of hand edits come back as they were.
    FormFixture fx;
    const QByteArray before = "; kept by hand\n"
                              "[Window]\nGeometry=\"10,10,800,600\"\n\n"
                              "[FindFiles]\nLookIn1=\"/a/\"\nLookIn2=\"/b/\"\n"
                              "LookIn11=\"/eleven/\"\nFuture=\"on\"\nbroken line\n\n"
                              "[Location]\nPath=\"/opt/first/\"\n";
    // LookIn11, Future and the broken line sit in the FindFiles group the form writes to.
    QVERIFY(PutSettings(fx, before));
    FixtureTree tree;
    QSize size;
    QPoint place;
    {
        auto form = fx.makeForm();
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).FindButton->click();
        QVERIFY(WaitForSearchEnd(*form));
        // Read before closing, since the close stores the window's size and place.
        size = form->size();
        place = form->pos();
        form->close();
    }
    const QByteArray root = QFile::encodeName(tree.root());
    // The window's placement goes under a group of its own; the foreign [Window] is left alone.
    const QByteArray placement = "\n[MainWindow]\nWidth=\"" + QByteArray::number(size.width()) +
                                 "\"\nHeight=\"" + QByteArray::number(size.height()) +
                                 "\"\nLeft=\"" + QByteArray::number(place.x()) + "\"\nTop=\"" +
                                 QByteArray::number(place.y()) + "\"\n";
    // LookIn1 and LookIn2 are rewritten in place; the new LookIn3 goes after the group's last
    // line, ahead of the blank line; the placement group is appended at the end.
    const QByteArray after = "; kept by hand\n"
                             "[Window]\nGeometry=\"10,10,800,600\"\n\n"
                             "[FindFiles]\nLookIn1=\"" +
                             root +
                             "\"\nLookIn2=\"/a/\"\n"
                             "LookIn11=\"/eleven/\"\nFuture=\"on\"\nbroken line\n"
                             "LookIn3=\"/b/\"\n\n"
                             "[Location]\nPath=\"/opt/first/\"\n" +
                             placement;
    QCOMPARE(Contents(fx.config.filePath("Software/Torvex-Quendal.ini")), after);
}

void TestFindFileForm::destroyingDuringLongSearch() {
    // The window goes while its search runs, at different stages of the run: its destructor
    // stops the worker and waits for it, so the worker has ended when the window is gone,
    // without walking the rest of the tree; what it posted goes with the window, unhandled,
    // and the worker then releases itself. Whether a run still runs when its window goes is up
    // to the scheduler, so the rounds are counted rather than each one held to it.
    FormFixture fx;
    // Rebuilt each round is only the window; the same 3000-file tree is searched every time.
    FixtureTree tree;
    MakeTree(tree, 3000);     // in 20 subfolders
    int goneWhileRunning = 0; // rounds whose worker still ran when the window went
    int walkCutShort = 0;     // rounds whose walk did not reach every subfolder
    for (int round = 0; round < 50; ++round) {
        const QString where = QStringLiteral("round %1: ").arg(round);
        SubfolderOpens opens(tree.root());
#ifdef Q_OS_LINUX
        // On Linux the watch must work, or the walk check below would be meaningless.
        QVERIFY2(opens.watching(), "the tree's folder opens cannot be watched");
#endif
        auto form = fx.makeForm();
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).IncludeSubfoldersCheck->setChecked(true);
        Controls(*form).FindButton->click();
        // 0 to 4 ms, spreading the destruction over different stages of the run.
        QTest::qWait(round % 5);
        // QPointer tracks the thread object, so later checks see whether it was deleted.
        const QPointer<QThread> worker = Controls(*form).Worker; // null once the end was handled
        if (worker && worker->isRunning())
            ++goneWhileRunning;

        // Destroys the window now, while its search may still be running.
        form.reset();

        // A worker still running after the destructor returned would fail here.
        QVERIFY2(!worker || worker->isFinished(),
                 qPrintable(where + "the worker still runs after its window went"));
        // Fewer than 20 subfolders opened means the stop cut the walk short.
        if (opens.count() < 20)
            ++walkCutShort;
        // The worker's end hands it its own deletion; nothing else is left to handle.
        QCoreApplication::sendPostedEvents();
        // A plain sendPostedEvents leaves deferred deletions pending outside an event loop, so
        // they are sent explicitly here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY2(worker.isNull(), qPrintable(where + "the worker did not release itself"));
    }
    // At least one round must actually destroy a running search, or the test proved nothing about
    // it.
    QVERIFY2(goneWhileRunning > 0, "in every round the search ended before its window went");
#ifdef Q_OS_LINUX
    // Linux only, because elsewhere SubfolderOpens sees nothing and every round would count as cut
    // short.
    QVERIFY2(walkCutShort > 0,
             qPrintable(QStringLiteral("the walk reached all 20 subfolders in every round, though "
                                       "the window went during the run in %1 of them")
                            .arg(goneWhileRunning)));
#endif
}

void TestFindFileForm::closingDuringSearchFiftyTimes() {
    // Each window is closed while its search runs and goes only when its worker has wound
    // down; every window and worker is gone at the end.
    FixtureTree tree;
    // 600 files with a content search make each run long enough to close during it.
    MakeTree(tree, 600);
    FormFixture fx;
    int destroyed = 0;
    for (int round = 0; round < 50; ++round) {
        // Ownership passes to the window itself, which WA_DeleteOnClose deletes once closed.
        TFindFileForm* form = fx.makeForm().release();
        form->setAttribute(Qt::WA_DeleteOnClose);
        // Counts each window's deletion, the sign it has gone after its worker wound down.
        QObject::connect(form, &QObject::destroyed, [&destroyed] { ++destroyed; });
        form->show();
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).ContainingTextBox->setEditText(QStringLiteral("TRLR"));
        Controls(*form).FindButton->click();
        // 0 to 6 ms before the close, so different rounds close at different stages.
        QTest::qWait(round % 7);
        form->close();
        // Each round waits up to 20 seconds for its window to be deleted before the next starts.
        QTRY_COMPARE_WITH_TIMEOUT(destroyed, round + 1, 20000);
    }
}

// Delays from 0 to 100 ms let Stop land before, during or after the run.
void TestFindFileForm::stopAtEveryStage_data() {
    QTest::addColumn<int>("delayMs");
    for (int delay : {0, 1, 3, 10, 30, 100})
        QTest::newRow(qPrintable(QStringLiteral("after %1 ms").arg(delay))) << delay;
}

void TestFindFileForm::stopAtEveryStage() {
    QFETCH(int, delayMs);
    FormFixture fx;
    FixtureTree tree;
    // 1500 files in 20 subfolders: 75 per folder, 21 folders with the root.
    MakeTree(tree, 1500);
    auto form = fx.makeForm();
    Controls(*form).LookInEdit->setEditText(tree.root());
    Controls(*form).FindButton->click();
    QTest::qWait(delayMs);
    Controls(*form).StopButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    const QString line = Controls(*form).StatusBar1->text();
    // Depending on timing the stop may come after the end, so either line is accepted.
    QVERIFY2(line.startsWith(QLatin1String("Search cancelled (")) ||
                 line.startsWith(QLatin1String("Search ended (")),
             qPrintable(line));
    if (line.startsWith(QLatin1String("Search ended")))
        QCOMPARE(Controls(*form).Results->rowCount(), 1500);
    QVERIFY2(!Controls(*form).StopButton->isEnabled(), "Stop is enabled after the search ended");
    QVERIFY2(Controls(*form).FindButton->isEnabled(), "Find is disabled after the search ended");
    QVERIFY2(Controls(*form).ClearButton->isEnabled(), "Clear is disabled after the search ended");
    QVERIFY(!Controls(*form).Results->inBulkUpdate());
    QVERIFY(Controls(*form).FileNameList->updatesEnabled());
    // And a new search runs to its end afterwards.
    Controls(*form).FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    QCOMPARE(Controls(*form).StatusBar1->text(),
             QStringLiteral("Search ended (1500 files found in 21 folders)"));
}

void TestFindFileForm::screenshots() {
    // Writes pictures of the window after a search when QUENDAL_SCREENSHOT_DIR names a folder.
    const QString dir = qEnvironmentVariable("QUENDAL_SCREENSHOT_DIR");
    // Without the variable the test is skipped rather than failed.
    if (dir.isEmpty())
        QSKIP("set QUENDAL_SCREENSHOT_DIR to write screenshots");
    FixtureTree tree;
    tree.write("smith.ged",
               "\xEF\xBB\xBF"
               "0 HEAD\r\n1 SOUR Legacy 7\r\n1 GEDC\r\n2 VERS 5.5.1\r\n1 CHAR UTF-8\r\n0 TRLR\r\n");
    tree.write("smith.ged.log", "Torvex version 3.1\r\n");
    tree.write("Archive/jones family.ged",
               "0 HEAD\r\n1 SOUR PAF\r\n2 VERS 5.2.18.0\r\n1 DEST PAF\r\n1 GEDC\r\n2 VERS 5.5\r\n1 "
               "CHAR ANSEL\r\n0 TRLR\r\n");
    tree.write("Archive/old.ged", "0 HEAD\r\n1 SOUR XY\r\n2 VERS 1.1\r\n0 TRLR\r\n");
    // One picture without the companion and one with it, each from a fresh fixture.
    for (bool companion : {false, true}) {
        FormFixture fx;
        if (companion)
            fx.installCompanion();
        auto form = fx.makeForm();
        // A fixed size keeps the pictures comparable from run to run.
        form->resize(900, 420);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        Controls(*form).LookInEdit->setEditText(tree.root());
        Controls(*form).FindButton->click();
        QVERIFY(WaitForSearchEnd(*form));
        // A short wait lets the window finish painting before it is grabbed.
        QTest::qWait(100);
        const QString name =
            companion ? QStringLiteral("window-with-torvex.png") : QStringLiteral("window.png");
        // grab renders the window to a picture, saved as PNG under the named folder.
        QVERIFY(form->grab().save(QDir(dir).filePath(name)));
    }
}

// Creates the application object before running the slots, which these widget tests need.
QTEST_MAIN(TestFindFileForm)
#include "tst_findfileform.moc"
