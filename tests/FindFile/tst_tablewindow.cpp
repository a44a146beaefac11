// The table's finder commands in the main window: several rows selected, Ctrl+A and Ctrl+C,
// the context menu's Copy Path, Open Containing Folder and Export Table, dragging out, and the
// file-type icons beside the names.

#include "FixtureTree.h"
#include "FormFixture.h"
#include "PrivateIconTheme.h"
#include "TFindFileFormProbe.h"
#include "platform/NativePath.h"
#include "rows/TableExport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

namespace {
// Builds a row from a folder and a name already decoded, unlike the byte-based builder of the
// command tests. The fields the tests compare are fixed.
FoundFile Row(const QString& folder, const QString& name) {
    FoundFile f;
    f.Name = name;
    f.Path = folder;
    f.Type = QStringLiteral("GEDCOM 5.5");
    f.SizeRaw = 2048;
    f.Size = QStringLiteral("2 KB");
    return f;
}

// Runs an action and waits up to ten seconds for fileActionAnswered, since the answer may arrive
// after the action returns. The result is true only if exactly one answer had come when the wait
// ended, so a second answer also fails.
[[nodiscard]] bool Answered(TFindFileForm& form, const std::function<void()>& action) {
    QSignalSpy spy(&form, &TFindFileForm::fileActionAnswered);
    action();
    return QTest::qWaitFor([&] { return spy.count() >= 1; }, 10000) && spy.count() == 1;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Decoded once here, so the rows and the expected paths use the same string the table shows.
const QString kOddName = DecodeNativePath("a b%#c\xe9.ged");
} // namespace

class TestTableWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void contextMenuOffersTheCommands_data();
    void contextMenuOffersTheCommands();
    void selectAllKeepsTheFocusedRowForOpen();
    void ctrlCCopiesPathsInTheTableAndTextInABox();
    void openContainingFolderShowsTheFocusedFile();
    void exportWritesTheSortedTable();
    void rowsAreDraggedOutAsFiles();
    void namesHaveTheirTypesIcon();

private:
    // Installed once in initTestCase and kept as a member, so the theme stays in place until the
    // last test has run.
    PrivateIconTheme m_theme;
};

void TestTableWindow::initTestCase() {
    // An icon theme of our own with one icon, so that no theme of the machine is read.
    QString problem;
    // The theme holds only the text-plain icon. namesHaveTheirTypesIcon depends on every other
    // icon being absent. A failed install reports the reason.
    QVERIFY2(m_theme.install({QStringLiteral("text-plain")}, problem), qPrintable(problem));
}

void TestTableWindow::init() {
    QGuiApplication::clipboard()->clear();
}

void TestTableWindow::contextMenuOffersTheCommands_data() {
    QTest::addColumn<bool>("companion");
    QTest::addColumn<QStringList>("entries");
    // The entry ends in a single ellipsis character, not three dots.
    const QString exportEntry = QStringLiteral("&Export Table\u2026");
    // Separators appear as empty strings. The companion adds Log File between View and Details,
    // and the table's three commands sit between two separators.
    QTest::newRow("without companion")
        << false << QStringList{"&Open",     "&View",      "&Details",
                                "",          "&Copy Path", "Open Containing &Folder",
                                exportEntry, "",           "&Help"};
    QTest::newRow("with companion") << true << QStringList{"&Open",
                                                           "&View",
                                                           "&Log File",
                                                           "&Details",
                                                           "",
                                                           "&Copy Path",
                                                           "Open Containing &Folder",
                                                           exportEntry,
                                                           "",
                                                           "&Help"};
}

void TestTableWindow::contextMenuOffersTheCommands() {
    QFETCH(bool, companion);
    QFETCH(QStringList, entries);
    FormFixture fx;
    if (companion)
        fx.installCompanion();
    auto form = fx.makeForm();
    QStringList got;
    // Each menu entry becomes its text, and each separator becomes an empty string, so the whole
    // menu is compared at once.
    for (const QAction* action : Controls(*form).MouseRightMenu->actions())
        got << (action->isSeparator() ? QString() : action->text());
    QCOMPARE(got, entries);
    // Copy Path is bound to the platform's standard Copy key sequence rather than a fixed Ctrl+C.
    QCOMPARE(Controls(*form).FileNameListCommands->copyPathAction()->shortcut(),
             QKeySequence(QKeySequence::Copy));
}

void TestTableWindow::selectAllKeepsTheFocusedRowForOpen() {
    FormFixture fx;
    FixtureTree tree;
    // The files are written for real, because Open passes the chosen file's path to the recording
    // shell.
    for (const char* name : {"a.ged", "b.ged", "c.ged"})
        tree.write(name, Ged55());
    auto form = fx.makeForm();
    for (const char* name : {"a.ged", "b.ged", "c.ged"})
        Controls(*form).Results->AddResultRow(Row(tree.root(), name));
    // Row 1, b.ged, is the focused row that Open acts on.
    Controls(*form).Results->focusRow(1);
    form->show();
    QVERIFY2(QTest::qWaitForWindowActive(form.get()), "the window did not become active");
    FileNameListView* view = Controls(*form).FileNameList;
    QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
    view->setFocus();
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view->selectionModel()->selectedRows().size(), 3);
    // Ctrl+A selects all three rows but keeps row 1 focused, so Open opens b.ged alone.
    QCOMPARE(Controls(*form).Results->focusedRow(), std::optional<int>(1));
    // Open's enabled state may update after the key, so the test waits for it rather than checking
    // at once.
    QVERIFY2(QTest::qWaitFor([&] { return Controls(*form).OpenButton->isEnabled(); }),
             "Open stayed disabled");
    QVERIFY2(Answered(*form, [&] { Controls(*form).OpenButton->click(); }), "no answer to Open");
    QCOMPARE(fx.shell.opened, QStringList{tree.path("b.ged")});
}

void TestTableWindow::ctrlCCopiesPathsInTheTableAndTextInABox() {
    FormFixture fx;
    auto form = fx.makeForm();
    ResultTable* results = Controls(*form).Results;
    results->AddResultRow(Row(QStringLiteral("/f/"), kOddName));
    results->AddResultRow(Row(QStringLiteral("/f/"), QStringLiteral("plain.ged")));
    results->AddResultRow(Row(QStringLiteral("/g h/"), QStringLiteral("x.ged")));
    // Focusing row 0 and adding row 2 selects rows 0 and 2. Row 1 must not be copied.
    results->focusRow(0);
    results->selectionModel()->select(results->model()->index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form->show();
    QVERIFY2(QTest::qWaitForWindowActive(form.get()), "the window did not become active");
    FileNameListView* view = Controls(*form).FileNameList;
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY2(data, "nothing on the clipboard");
    QCOMPARE(data->text(), QStringLiteral("/f/a b%#c\uFFFD.ged\n/g h/x.ged"));
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///f/a%20b%25%23c%E9.ged\r\nfile:///g%20h/x.ged\r\n"));

    // In a text box Ctrl+C copies its text, as everywhere.
    QLineEdit* box = Controls(*form).LookInEdit->lineEdit();
    box->setText(QStringLiteral("/home/anna/family"));
    box->selectAll();
    box->setFocus();
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/home/anna/family"));
    QVERIFY2(!QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")),
             "the box's Ctrl+C copied the table's paths");

    // The menu's Copy Path does the same as the table's Ctrl+C.
    QGuiApplication::clipboard()->clear();
    Controls(*form).FileNameListCommands->copyPathAction()->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             QStringLiteral("/f/a b%#c\uFFFD.ged\n/g h/x.ged"));
}

void TestTableWindow::openContainingFolderShowsTheFocusedFile() {
    FormFixture fx;
    auto form = fx.makeForm();
    ResultTable* results = Controls(*form).Results;
    results->AddResultRow(Row(QStringLiteral("/f/"), QStringLiteral("a.ged")));
    results->AddResultRow(Row(QStringLiteral("/f/"), kOddName));
    // Row 1 is focused, so only the odd name is expected to be shown, joined to its folder.
    results->focusRow(1);
    QVERIFY2(
        Answered(*form,
                 [&] { Controls(*form).FileNameListCommands->showInFolderAction()->trigger(); }),
        "no answer to Open Containing Folder");
    QCOMPARE(fx.shell.shownInFileManager, QStringList{QStringLiteral("/f/") + kOddName});
    QCOMPARE(fx.warnings.shown, QStringList());
    // A second run with a failing shell must still answer once and add exactly one warning.
    fx.shell.showSucceeds = false;
    QVERIFY2(
        Answered(*form,
                 [&] { Controls(*form).FileNameListCommands->showInFolderAction()->trigger(); }),
        "no answer to Open Containing Folder");
    QCOMPARE(fx.warnings.shown.size(), 1);
}

void TestTableWindow::exportWritesTheSortedTable() {
    FormFixture fx;
    auto form = fx.makeForm();
    ResultTable* results = Controls(*form).Results;
    for (const QString& name : {QStringLiteral("b.ged"), kOddName, QStringLiteral("c.ged")})
        results->AddResultRow(Row(QStringLiteral("/f/"), name));
    // The first click sorts the Name column one way and the second reverses it. The export must
    // follow the order shown, not the order found.
    results->headerClick(ColumnIndex(ResultColumn::Name));
    results->headerClick(ColumnIndex(ResultColumn::Name)); // descending
    QTemporaryDir out;
    // No suffix in the answer, so the TSV filter decides the format and t.tsv is written.
    fx.tablePicker.answer =
        TableFileAnswer{out.filePath(QStringLiteral("t")), QStringLiteral("TSV (*.tsv)")};
    Controls(*form).FileNameListCommands->exportAction()->trigger();
    QCOMPARE(fx.warnings.shown, QStringList());
    // The dialog starts in the fixture's documents folder, with a default .csv name.
    QCOMPARE(fx.tablePicker.startedAt, fx.documents + QStringLiteral("/Quendal table.csv"));
    std::vector<FoundFile> shown;
    // Rebuilds the rows from the Name cells in display order, so the expected bytes follow what
    // the table shows.
    for (int row = 0; row < results->rowCount(); ++row)
        shown.push_back(Row(QStringLiteral("/f/"), results->cellText(row, ResultColumn::Name)));
    // The table's order, not the found order.
    QCOMPARE((QStringList{shown[0].Name, shown[1].Name, shown[2].Name}),
             (QStringList{QStringLiteral("c.ged"), QStringLiteral("b.ged"), kOddName}));
    const QByteArray expected = TableFileBytes(RowFormat::Tsv, int(shown.size()),
                                               [&](int row) { return shown[size_t(row)]; });
    QCOMPARE(ReadAll(out.filePath(QStringLiteral("t.tsv"))), expected);
}

void TestTableWindow::rowsAreDraggedOutAsFiles() {
    FormFixture fx;
    auto form = fx.makeForm();
    FileNameListView* view = Controls(*form).FileNameList;
    // The table and the Name column kept in place over it both start drags.
    const QList<QTableView*> views = view->findChildren<QTableView*>() << view;
    // Exactly two views: the table itself and one child table.
    QCOMPARE(views.size(), 2);
    for (const QTableView* v : views) {
        QVERIFY2(v->dragEnabled(), qPrintable(v->objectName() + " starts no drag"));
        QCOMPARE(v->dragDropMode(), QAbstractItemView::DragOnly);
        QCOMPARE(v->defaultDropAction(), Qt::CopyAction);
        QCOMPARE(v->selectionMode(), QAbstractItemView::ExtendedSelection);
    }
    ResultTable* results = Controls(*form).Results;
    results->AddResultRow(Row(QStringLiteral("/f/"), kOddName));
    results->focusRow(0);
    // A view starts a drag with the model's mimeData for the selected indexes, so the test asks
    // for that data directly. The caller owns the returned object, hence the unique_ptr.
    std::unique_ptr<QMimeData> data(
        results->model()->mimeData(view->selectionModel()->selectedIndexes()));
    QVERIFY2(data, "a selected row gives nothing to drag");
    // The dragged URI list matches what Copy Path puts on the clipboard for the same name.
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///f/a%20b%25%23c%E9.ged\r\n"));
}

void TestTableWindow::namesHaveTheirTypesIcon() {
    FormFixture fx;
    auto form = fx.makeForm();
    ResultTable* results = Controls(*form).Results;
    results->AddResultRow(Row(QStringLiteral("/f/"), QStringLiteral("notes.txt")));
    results->AddResultRow(Row(QStringLiteral("/f/"), QStringLiteral("archive.zip")));
    const FileNameListModel* model = results->model();
    // notes.txt gets the theme's text-plain icon.
    const QVariant icon = model->data(model->index(0, 0), Qt::DecorationRole);
    QVERIFY2(icon.canConvert<QIcon>(), "no icon beside a text file");
    QCOMPARE(icon.value<QIcon>().name(), QStringLiteral("text-plain"));
    // The private theme has no icon for archive.zip's type, so that row shows none.
    QVERIFY2(!model->data(model->index(1, 0), Qt::DecorationRole).isValid(),
             "an icon the theme does not have");
    // Only the name column carries an icon. The Path column of the same row has none.
    QVERIFY2(!model->data(model->index(0, ColumnIndex(ResultColumn::Path)), Qt::DecorationRole)
                  .isValid(),
             "an icon beside a path");
}

QTEST_MAIN(TestTableWindow)
#include "tst_tablewindow.moc"
