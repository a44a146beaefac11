// The window as desktop users expect it: what is typed is searched, the focus lands where Tab
// would put it, text fits at any scale, titles read as given, the desktop's folder chooser,
// the window's placement kept, working accelerators and the theme's link colours.

#include "FindFile/ApplicationTitle.h"
#include "FindFile/DesktopDialogs.h"
#include "FixtureTree.h"
#include "FormFixture.h"
#include "common/DateTimeValue.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

namespace {
// The settings root that the window reads and writes. The placement tests write values under its
// MainWindow key before making a form.
const QString kRoot = QStringLiteral("\\Software\\Torvex-Quendal");

// Waits up to twenty seconds until no search runs and Find can be pressed again. Returns false on
// timeout, so callers wrap it in QVERIFY.
bool WaitForSearchEnd(TFindFileForm& form) {
    return QTest::qWaitFor(
        [&] { return !form.searchRunning() && Controls(form).FindButton->isEnabled(); }, 20000);
}

bool ShowActive(QWidget& window) {
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowActive(&window);
}

// The control a focus widget belongs to: an editable box's line edit stands for its box.
QWidget* ControlOf(QWidget* focus) {
    // An editable box's line edit stands in for the box in the focus; either may be reported.
    if (focus && qobject_cast<QLineEdit*>(focus) && qobject_cast<QComboBox*>(focus->parentWidget()))
        return focus->parentWidget();
    // Any other widget, and null, is returned unchanged.
    return focus;
}

// Buttons are named by their caption, other widgets by class and object name, and null by a fixed
// text, so every failure message reads cleanly.
QString NameOf(const QWidget* w) {
    if (!w)
        return QStringLiteral("(none)");
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->text();
    return w->metaObject()->className() + QStringLiteral(" ") + w->objectName();
}

// Every control's caption at its size, in both companion modes.
void CheckCaptionsFit(TFindFileForm& form, const char* when) {
    // A failing check inside this helper returns only from the helper, not from the test that
    // called it.
    for (QWidget* w : form.findChildren<QWidget*>()) {
        const bool caption = qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w);
        // Only visible labels and buttons are checked. The status bar is excluded, so its text may
        // run past its width.
        if (!caption || !w->isVisible() || qobject_cast<QLabel*>(w) == Controls(form).StatusBar1)
            continue;
        // The message is built before the checks, so any failure shows both the width and the
        // height next to what is needed.
        const QString what = QStringLiteral("%1: \"%2\" is %3 wide, needs %4 (%5 high, needs %6)")
                                 .arg(QLatin1String(when), NameOf(w))
                                 .arg(w->width())
                                 .arg(w->sizeHint().width())
                                 .arg(w->height())
                                 .arg(w->minimumSizeHint().height());
        // A label must get its full preferred width, so its text is never cut. A button needs only
        // its minimum width.
        if (auto* label = qobject_cast<QLabel*>(w); label && label != Controls(form).StatusBar1)
            QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(what));
        else
            QVERIFY2(w->width() >= w->minimumSizeHint().width(), qPrintable(what));
        // Heights are checked against the minimum for labels and buttons alike.
        QVERIFY2(w->height() >= w->minimumSizeHint().height(), qPrintable(what));
    }
}
} // namespace

class TestWindowMend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void enterSearchesWhatWasTyped();
    void tabFollowsReadingOrder();
    void tabEntersChoicesAtCheckedOne();
    void focusAfterSearch_data();
    void focusAfterSearch();
    void captionsFit_data();
    void captionsFit();
    void longEntriesKeepTheWindowNarrow();
    void columnsStartWideEnough();
    void warningTitleFits();
    void titlesReadAsGiven();
    void browseAsksTheDesktopChooser();
    void windowPlacementKept();
    void placementOffEveryScreenNotRestored();
    void placementCutToTheScreen();
    void altLetterGoesToItsBox();
    void unboundAltLetterTypesNothing();
    void linkColoursFromPalette();
};

void TestWindowMend::initTestCase() {
    // Nothing of the real user's is touched.
    static QTemporaryDir home;
    QVERIFY(home.isValid());
    // The environment is redirected before any form is made, so settings, recent entries and
    // desktop data go into the temporary folder.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
}

void TestWindowMend::enterSearchesWhatWasTyped() {
    FixtureTree tree;
    tree.write("family/deep/sub/a.ged", Ged55());
    tree.write("family/b.ged", Ged55());
    FormFixture fx;
    // A stored recent entry deep under family is a candidate that the box could complete the typed
    // text into.
    fx.store("LookIn1", tree.path("family/deep/sub/"));
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    QLineEdit* edit = Controls(*form).LookInEdit->lineEdit();
    edit->setFocus();
    edit->clear();
    const QString typed = tree.path("family");
    // Types the text key by key, as a user would, so any completion in the box gets its chance to
    // act.
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), typed); // no recent entry completed into the text
    QTest::keyClick(edit, Qt::Key_Return);
    QVERIFY(WaitForSearchEnd(*form));
    // After the search the box shows the typed folder with a trailing slash added.
    QCOMPARE(Controls(*form).LookInEdit->currentText(), typed + QLatin1Char('/'));
    // Both files are found, a.ged three folders down and b.ged in family, so the typed folder was
    // searched and not the stored one.
    QCOMPARE(Controls(*form).Results->rowCount(), 2);
}

void TestWindowMend::tabFollowsReadingOrder() {
    FormFixture fx;
    fx.installCompanion();
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    const TFindFileFormProbe c = Controls(*form);
    for (QPushButton* b :
         {c.OpenButton, c.ViewButton, c.LogFileButton, c.StopButton, c.ClearButton})
        b->setEnabled(true); // as at some moment they all are
    // Only the first In What choice appears, since the choices are entered as one stop. The list
    // ends with the first control again to check that Tab wraps around.
    const QList<QWidget*> expected = {c.TypeDropdown,
                                      c.NameContainsDropdown,
                                      c.LookInEdit,
                                      c.IncludeSubfoldersCheck,
                                      c.BrowseButton,
                                      c.ContainingTextBox,
                                      c.MatchCaseCheck,
                                      c.WholeWordCheck,
                                      c.DecodeAsDetectedCheck,
                                      c.InWhatChoices[0],
                                      c.FileNameList,
                                      c.OpenButton,
                                      c.ViewButton,
                                      c.LogFileButton,
                                      c.FindButton,
                                      c.StopButton,
                                      c.ClearButton,
                                      c.HelpButton,
                                      c.TypeDropdown};
    c.TypeDropdown->setFocus();
    for (int i = 1; i < expected.size(); ++i) {
        const QString from = NameOf(expected[i - 1]);
        // The key goes to whatever holds the focus, so the real focus chain is followed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // ControlOf maps an editable box's line edit to its box, so either may hold the focus.
        QWidget* reached = ControlOf(QApplication::focusWidget());
        QVERIFY2(reached == expected[i],
                 qPrintable(QStringLiteral("Tab from %1 reached %2, not %3")
                                .arg(from, NameOf(reached), NameOf(expected[i]))));
    }
}

void TestWindowMend::tabEntersChoicesAtCheckedOne() {
    FormFixture fx;
    fx.installCompanion();
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    const TFindFileFormProbe c = Controls(*form);
    // With each of the three choices checked in turn, Tab from the checkbox before them must land
    // on the checked choice. The next Tab must leave the group for the table.
    for (int checked = 0; checked < 3; ++checked) {
        c.InWhatChoices[checked]->setChecked(true);
        c.DecodeAsDetectedCheck->setFocus();
        QTest::keyClick(c.DecodeAsDetectedCheck, Qt::Key_Tab);
        QVERIFY2(QApplication::focusWidget() == c.InWhatChoices[checked],
                 qPrintable(QStringLiteral("with choice %1 checked Tab reached %2")
                                .arg(checked)
                                .arg(NameOf(QApplication::focusWidget()))));
        QTest::keyClick(c.InWhatChoices[checked], Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), c.FileNameList);
    }
    // The arrow keys still move among the choices.
    c.InWhatChoices[0]->setChecked(true);
    c.InWhatChoices[0]->setFocus();
    QTest::keyClick(c.InWhatChoices[0], Qt::Key_Right);
    QVERIFY2(c.InWhatChoices[1]->isChecked(), "Right did not move to the next choice");
}

void TestWindowMend::focusAfterSearch_data() {
    QTest::addColumn<bool>("companion");
    QTest::addColumn<int>("files");
    QTest::newRow("alone, rows") << false << 2;
    QTest::newRow("companion, rows") << true << 2;
    QTest::newRow("companion, nothing found") << true << 0;
}

void TestWindowMend::focusAfterSearch() {
    QFETCH(bool, companion);
    QFETCH(int, files);
    FixtureTree tree;
    // The text file is written in every case, so with zero files there is still a folder to search
    // that yields no rows.
    tree.write("notes.txt", "x");
    for (int i = 0; i < files; ++i)
        tree.write(QStringLiteral("f%1.ged").arg(i), Ged55());
    FormFixture fx;
    if (companion)
        fx.installCompanion();
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    const TFindFileFormProbe c = Controls(*form);
    c.LookInEdit->setEditText(tree.root());
    c.FindButton->click();
    QVERIFY(WaitForSearchEnd(*form));
    // The first row is focused, then the focus moves on as Tab would: to Open when the row can
    // be opened, else to Find; never to a choice of In What.
    QWidget* expected = files > 0 ? static_cast<QWidget*>(c.OpenButton) : c.FindButton;
    QVERIFY2(QTest::qWaitFor([&] { return QApplication::focusWidget() == expected; }, 5000),
             qPrintable(QStringLiteral("the focus is on %1, not %2")
                            .arg(NameOf(QApplication::focusWidget()), NameOf(expected))));
    if (files > 0)
        QCOMPARE(*c.Results->focusedRow(), 0);
}

void TestWindowMend::captionsFit_data() {
    QTest::addColumn<bool>("companion");
    QTest::newRow("alone") << false;
    QTest::newRow("companion") << true;
}

void TestWindowMend::captionsFit() {
    QFETCH(bool, companion);
    FormFixture fx;
    if (companion)
        fx.installCompanion();
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    CheckCaptionsFit(*form, "at the first size");
    // Resizes to the larger of the minimum size and the minimum size hint in each dimension, the
    // smallest size the window allows.
    form->resize(form->minimumSize().expandedTo(form->minimumSizeHint()));
    // Lets pending layout events run, so the widgets have their new sizes before the second check.
    QTest::qWait(0);
    CheckCaptionsFit(*form, "at the smallest size");
}

void TestWindowMend::longEntriesKeepTheWindowNarrow() {
    // The window's least width comes from its captions, not from what the boxes hold.
    FormFixture plain;
    // The least width with nothing stored, to compare against a form whose boxes hold very long
    // entries.
    const int usual = plain.makeForm()->minimumSizeHint().width();
    FormFixture fx;
    const QString longFolder = QStringLiteral("/home/anna/") + QString(300, QLatin1Char('x'));
    fx.store("LookIn1", longFolder);
    fx.store("ContainingText1", QString(300, QLatin1Char('y')));
    fx.store("NameContains1", QString(300, QLatin1Char('z')));
    auto form = fx.makeForm();
    QCOMPARE(Controls(*form).LookInEdit->currentText(), longFolder);
    // The 300-character entries must leave the least width unchanged.
    QCOMPARE(form->minimumSizeHint().width(), usual);
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // The starting width may exceed the screen's available width only when the window's least
    // width is already larger.
    QVERIFY2(form->width() <= qMax(room.width(), usual),
             qPrintable(QStringLiteral("the window starts %1 wide on a screen of %2")
                            .arg(form->width())
                            .arg(room.width())));
}

void TestWindowMend::columnsStartWideEnough() {
    FormFixture fx;
    fx.installCompanion();
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    FileNameListView* view = Controls(*form).FileNameList;
    const QFontMetrics metrics = view->fontMetrics();
    // A date with wide digits, in the current locale, as the table writes it.
    const QString date =
        DateTimeText(ToDateTimeValue(QDateTime(QDate(2030, 10, 20), QTime(20, 40, 48))));
    // Each visible column must start at least as wide as its header's size hint, so no header is
    // cut.
    for (int c = 0; c < kResultColumnCount; ++c) {
        if (view->isColumnHidden(c))
            continue;
        const int width = view->columnWidth(c);
        const int header = view->horizontalHeader()->sectionSizeHint(c);
        QVERIFY2(width >= header, qPrintable(QStringLiteral("column %1 is %2 wide, its header %3")
                                                 .arg(c)
                                                 .arg(width)
                                                 .arg(header)));
        // Both date columns must be wider than the date text itself, so a full date fits without
        // eliding.
        if (c == ColumnIndex(ResultColumn::DateModified) ||
            c == ColumnIndex(ResultColumn::LogFileDate))
            QVERIFY2(width > metrics.horizontalAdvance(date),
                     qPrintable(QStringLiteral("column %1 is %2 wide, the date \"%3\" %4")
                                    .arg(c)
                                    .arg(width)
                                    .arg(date)
                                    .arg(metrics.horizontalAdvance(date))));
    }
}

void TestWindowMend::warningTitleFits() {
    const QString title = QApplication::applicationName();
    // Warning boxes take the application name as their title.
    auto box = MakeWarningBox(nullptr, QStringLiteral("Enter file type"));
    QCOMPARE(box->windowTitle(), title);
    box->show();
    QVERIFY(QTest::qWaitForWindowExposed(box.get()));
    // Room for the title in a bold face and for at least four title-bar buttons beside it.
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The title's width in a bold face plus four line heights. Example: a 60-pixel title in a
    // 15-pixel-high font needs 60 + 4 × 15 = 120 pixels.
    const int needed = metrics.horizontalAdvance(title) + 4 * metrics.height();
    // TitleRoomWidth must give at least that room, and the box must be at least that wide.
    QVERIFY2(TitleRoomWidth(title) >= needed, "the room kept for a title is too small");
    QVERIFY2(box->width() >= TitleRoomWidth(title),
             qPrintable(QStringLiteral("the box is %1 wide, its title needs %2")
                            .arg(box->width())
                            .arg(TitleRoomWidth(title))));
    box->close();
}

void TestWindowMend::titlesReadAsGiven() {
    const QString before = QCoreApplication::applicationName();
    // Sets the application name. The display name must then follow a later change of name.
    SetApplicationTitle();
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Quendal"));
    // No display name is pinned (it would be appended to every title): it follows the name.
    QCoreApplication::setApplicationName(QStringLiteral("Probe"));
    QCOMPARE(QGuiApplication::applicationDisplayName(), QStringLiteral("Probe"));
    // Restores the name the test began with before the form is made.
    QCoreApplication::setApplicationName(before);
    FormFixture fx;
    auto form = fx.makeForm();
    QCOMPARE(form->windowTitle(), QStringLiteral("Quendal 1.0.1"));
}

void TestWindowMend::browseAsksTheDesktopChooser() {
    FixtureTree tree;
    tree.mkdir("sub");
    QString caption, start;
    QString answer = QStringLiteral("/picked/folder");
    // The picker is given a function in place of the desktop dialog. It records the caption and
    // start folder and returns the scripted answer.
    DesktopFolderPicker picker([&](QWidget*, const QString& c, const QString& s) {
        caption = c;
        start = s;
        return answer;
    });
    // The answer comes back with the platform's native separators.
    QCOMPARE(picker.pickFolder(nullptr, tree.path("sub")), QDir::toNativeSeparators(answer));
    QCOMPARE(caption, QStringLiteral("Select the folder to look in."));
    QCOMPARE(start, tree.path("sub"));
    // A start that is gone opens at its nearest existing folder.
    picker.pickFolder(nullptr, tree.path("sub/gone/deeper/"));
    QCOMPARE(start, tree.path("sub"));
    answer.clear(); // cancelled
    // An empty answer means cancel, and the picker then returns no folder.
    QCOMPARE(picker.pickFolder(nullptr, tree.path("sub")), std::nullopt);
}

void TestWindowMend::windowPlacementKept() {
    FormFixture fx;
    // A value unrelated to placement, stored under the same key. Saving the placement must leave
    // it untouched.
    fx.medium->writeText(kRoot + "\\MainWindow", "Remark", "kept as it is");
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint place = room.topLeft() + QPoint(2, 3);
    QSize size;
    {
        auto form = fx.makeForm();
        // The screen's available size less 9 by 11 pixels, raised to the window's least size so
        // the resize is honoured.
        size = (room.size() - QSize(9, 11)).expandedTo(form->minimumSizeHint());
        form->resize(size);
        form->move(place);
        QVERIFY(ShowActive(*form));
        // Closing inside the block saves the placement. The form is then destroyed before the
        // stored values are read.
        form->close();
    }
    QCOMPARE(fx.stored("\\MainWindow", "Width"), QString::number(size.width()));
    QCOMPARE(fx.stored("\\MainWindow", "Height"), QString::number(size.height()));
    QCOMPARE(fx.stored("\\MainWindow", "Left"), QString::number(place.x()));
    QCOMPARE(fx.stored("\\MainWindow", "Top"), QString::number(place.y()));
    QCOMPARE(fx.stored("\\MainWindow", "Remark"), QStringLiteral("kept as it is"));
    auto next = fx.makeForm();
    // A new form takes back the saved size.
    QCOMPARE(next->size(), size);
    QVERIFY2(next->positionRestored(), "the position was not restored");
    // Where the window is larger than the screen (at twice the scale) it starts at the
    // screen's edge on that axis.
    const QPoint expected(size.width() <= room.width() ? place.x() : room.left(),
                          size.height() <= room.height() ? place.y() : room.top());
    QCOMPARE(next->pos(), expected);
}

void TestWindowMend::placementOffEveryScreenNotRestored() {
    FormFixture fx;
    const QRect all = QGuiApplication::primaryScreen()->virtualGeometry();
    fx.medium->writeText(kRoot + "\\MainWindow", "Width", "900");
    fx.medium->writeText(kRoot + "\\MainWindow", "Height", "600");
    // 500 pixels past the bottom right of the whole virtual desktop, so the position lies on no
    // screen.
    fx.medium->writeText(kRoot + "\\MainWindow", "Left", QString::number(all.right() + 500));
    fx.medium->writeText(kRoot + "\\MainWindow", "Top", QString::number(all.bottom() + 500));
    auto form = fx.makeForm();
    QVERIFY2(!form->positionRestored(), "a position off every screen was restored");
    const QSize room = QGuiApplication::primaryScreen()->availableGeometry().size();
    // The saved 900×600 is cut to the available size, then raised to the least size. Example: on
    // an 800×700 room, 900×600 becomes 800×600 before the least size is applied.
    QCOMPARE(form->size(), QSize(900, 600).boundedTo(room).expandedTo(form->minimumSizeHint()));
}

void TestWindowMend::placementCutToTheScreen() {
    // Kept under a larger screen or a smaller scale factor: the window still lies on this one.
    FormFixture fx;
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    // Three times the screen's size, placed at its centre, so both the size and the position must
    // be cut.
    fx.medium->writeText(kRoot + "\\MainWindow", "Width", QString::number(room.width() * 3));
    fx.medium->writeText(kRoot + "\\MainWindow", "Height", QString::number(room.height() * 3));
    fx.medium->writeText(kRoot + "\\MainWindow", "Left", QString::number(room.center().x()));
    fx.medium->writeText(kRoot + "\\MainWindow", "Top", QString::number(room.center().y()));
    auto form = fx.makeForm();
    QVERIFY2(form->positionRestored(), "a position on the screen was not restored");
    const QRect placed(form->pos(), form->size());
    const QSize least = form->minimumSizeHint();
    const QString where = QStringLiteral("the window lies at %1,%2 %3x%4, the screen's room is "
                                         "%5,%6 %7x%8")
                              .arg(placed.x())
                              .arg(placed.y())
                              .arg(placed.width())
                              .arg(placed.height())
                              .arg(room.x())
                              .arg(room.y())
                              .arg(room.width())
                              .arg(room.height());
    // The window may be no larger than the available size, unless its least size is larger.
    QVERIFY2(placed.width() <= qMax(room.width(), least.width()), qPrintable(where));
    QVERIFY2(placed.height() <= qMax(room.height(), least.height()), qPrintable(where));
    // The top-left corner must lie on the screen. The whole window must lie on it whenever it
    // fits.
    QVERIFY2(room.contains(placed.topLeft()), qPrintable(where));
    if (placed.size().boundedTo(room.size()) == placed.size())
        QVERIFY2(room.contains(placed), qPrintable(where));
}

void TestWindowMend::altLetterGoesToItsBox() {
    FormFixture fx;
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    const TFindFileFormProbe c = Controls(*form);
    // Each label's buddy is the box its accelerator moves the focus to.
    QCOMPARE(c.Label3->buddy(), c.LookInEdit);
    QCOMPARE(c.Label1->buddy(), c.TypeDropdown);
    QCOMPARE(c.Label5->buddy(), c.NameContainsDropdown);
    QCOMPARE(c.Label2->buddy(), c.ContainingTextBox);
    QLineEdit* type = c.TypeDropdown->lineEdit();
    c.TypeDropdown->setFocus();
    const QString before = type->text();
    // To the widget that has the focus, as the desktop sends it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::AltModifier);
    QCOMPARE(type->text(), before);
    // The move of focus may arrive after the key event, so the test waits up to two seconds.
    QVERIFY2(QTest::qWaitFor([&] { return ControlOf(QApplication::focusWidget()) == c.LookInEdit; },
                             2000),
             qPrintable("Alt+K took the focus to " + NameOf(QApplication::focusWidget())));
}

void TestWindowMend::unboundAltLetterTypesNothing() {
    FormFixture fx;
    auto form = fx.makeForm();
    QVERIFY(ShowActive(*form));
    for (QComboBox* box : {Controls(*form).TypeDropdown, Controls(*form).LookInEdit,
                           Controls(*form).ContainingTextBox}) {
        QLineEdit* edit = box->lineEdit();
        box->setFocus();
        // Editable boxes hand the focus to their line edit, so the keys go to whichever widget
        // actually holds it.
        QWidget* focus = QApplication::focusWidget(); // the box or its line edit
        QVERIFY2(ControlOf(focus) == box, qPrintable("the focus is on " + NameOf(focus)));
        const QString before = edit->text();
        // Alt+Q and Alt+Shift+J are bound to no label. The box must ignore them and type nothing.
        QTest::keyClick(focus, Qt::Key_Q, Qt::AltModifier);
        QTest::keyClick(focus, Qt::Key_J, Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(edit->text(), before);
        QTest::keyClick(focus, Qt::Key_Q); // plain letters are typed as ever
        // A plain Q still types its letter at the end of the unchanged text.
        QCOMPARE(edit->text(), before + QLatin1Char('q'));
    }
}

void TestWindowMend::linkColoursFromPalette() {
    const QPalette before = QApplication::palette();
    QPalette theme = before;
    theme.setColor(QPalette::Link, QColor(0x11, 0xaa, 0xee));
    theme.setColor(QPalette::LinkVisited, QColor(0xcc, 0x88, 0xff));
    // A palette with distinct link colours is set for the whole application before the form is
    // made, so the form must take its colours from the palette.
    QApplication::setPalette(theme);
    FormFixture fx;
    auto form = fx.makeForm();
    QLabel* link = Controls(*form).TrialURLLabel;
    QCOMPARE(link->palette().color(QPalette::WindowText), theme.color(QPalette::Link));
    QEvent enter(QEvent::Enter);
    // Hovering switches the link label's text colour to the visited-link colour, and leaving
    // switches it back.
    QCoreApplication::sendEvent(link, &enter);
    QCOMPARE(link->palette().color(QPalette::WindowText), theme.color(QPalette::LinkVisited));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QCOMPARE(link->palette().color(QPalette::WindowText), theme.color(QPalette::Link));
    // Restores the palette the test began with, so later tests see the original colours.
    QApplication::setPalette(before);
}

QTEST_MAIN(TestWindowMend)
#include "tst_windowmend.moc"
