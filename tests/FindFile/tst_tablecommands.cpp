// The table's commands: Copy Path (menu and Ctrl+C), Ctrl+A, Open Containing Folder and
// Export Table, with the clipboard of the offscreen platform, a recording desktop and a
// scripted save dialog.

#include "FaultyFileCalls.h"
#include "FindFile/TableCommands.h"
#include "FormFixture.h"
#include "platform/NativePath.h"
#include "results/FileNameListModel.h"
#include "rows/TableExport.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
// Builds one result row whose path and name come from raw bytes through DecodeNativePath. Every
// other field gets the same fixed value for each row, so two rows built from the same bytes
// compare equal. The export test relies on this when it rebuilds the expected rows.
FoundFile Row(const QByteArray& folder, const QByteArray& name) {
    FoundFile f;
    f.Path = DecodeNativePath(folder);
    f.Name = DecodeNativePath(name);
    f.SizeRaw = 1234;
    f.Size = QStringLiteral("2 KB");
    f.DateModified = QStringLiteral("1 May 2024");
    f.DateModifiedRaw = 45413.5;
    f.Type = QStringLiteral("GEDCOM 5.5");
    return f;
}

// Reads a whole file, or gives an empty array when the file cannot be opened. A missing export
// then fails the byte comparison instead of stopping the test.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A window with a text box above the table, as the main window has.
struct TableWindow {
    QWidget window;
    // Both widgets are children of the window, so the window deletes them. The layout built in the
    // constructor puts the text box above the table.
    QLineEdit* text = new QLineEdit(&window);
    QTableView* view = new QTableView(&window);
    // The commands read and reorder rows through this model, and the view shows it. Tests add rows
    // with add() and never through the view.
    FileNameListModel model;
    RecordingWarningBox warnings;
    ScriptedTableFilePicker picker;
    RecordingShell shell;
    FaultyFileCalls calls;
    // The export service returns this folder. The export test expects the save dialog to start
    // there with a default file name.
    QString exportFolder = QStringLiteral("/home/anna/Documents");
    // Declared last so it is destroyed first. It goes before the warnings, picker, shell, calls
    // and model it was given pointers to.
    std::unique_ptr<TableCommands> commands;

    TableWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(text);
        layout->addWidget(view);
        view->setModel(&model);
        // Extended selection of whole rows lets a test select several rows, and the copy commands
        // act on every selected row.
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The commands reach warnings, the save dialog, file calls and the desktop only through
        // these services. Each test can therefore read back what the commands asked for.
        TableCommandServices services;
        services.warnings = &warnings;
        services.filePicker = &picker;
        services.fileCalls = &calls;
        // The desktop answers at once, on this thread.
        services.askDesktop = [this](FileActionLauncher::Job job,
                                     FileActionLauncher::OnAnswer onAnswer) {
            // The job runs against the recording shell, and its answer is handed back before
            // askDesktop returns. A test can check the shell right after triggering an action.
            // onAnswer may be empty, so it is called only when set.
            const FileActionAnswer answer = job(shell);
            if (onAnswer)
                onAnswer(answer);
        };
        // The lambda reads the member at each call, so a change to exportFolder after construction
        // is still seen.
        services.exportFolder = [this] { return exportFolder; };
        commands = std::make_unique<TableCommands>(view, &model, services, &window);
    }
    void add(const FoundFile& f) { model.appendRow(FoundFile(f), true); }
    // Adds each listed row to the selection in the given order and never clears it first. With {2,
    // 1} the clipboard test checks that paths follow the table's order, not the order of
    // selecting.
    void select(std::initializer_list<int> rows) {
        for (const int row : rows)
            view->selectionModel()->select(model.index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Keyboard shortcuts reach only an active window, so the Ctrl+C and Ctrl+A tests show and
    // activate it first. The result is false when activation times out.
    bool showActive() {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }
};

// A file name with a space, a percent sign, a hash and one byte that the text form shows as a
// replacement character. Each of these needs escaping in a file URI.
const QByteArray kOddName = "a b%#c\xe9.ged";
} // namespace

class TestTableCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void copyPathPutsSelectedPathsOnTheClipboard();
    void ctrlCCopiesPathsOnlyFromTheTable();
    void ctrlASelectsEveryRow();
    void statesFollowTheTable();
    void showInFolderAsksTheDesktop();
    void showInFolderFailureWarns();
    void exportWritesTheTableInItsOrder_data();
    void exportWritesTheTableInItsOrder();
    void exportCancelledWritesNothing();
    void exportFailureWarns();
    void targetOfAnswer_data();
    void targetOfAnswer();
};

void TestTableCommands::init() {
    // Clears the clipboard before each test, so nothing left by an earlier test can satisfy a
    // comparison.
    QGuiApplication::clipboard()->clear();
}

void TestTableCommands::copyPathPutsSelectedPathsOnTheClipboard() {
    TableWindow w;
    w.add(Row("/f/", "first.ged"));
    w.add(Row("/f/", kOddName));
    w.add(Row("/g h/", "third.ged"));
    w.select({2, 1});
    // Row 0 is not selected, so only rows 1 and 2 are copied.
    w.commands->copyPathAction()->trigger();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY2(data, "nothing on the clipboard");
    // The plain text joins the full paths with newlines, in table order and with no trailing
    // newline. The odd byte becomes U+FFFD here.
    QCOMPARE(data->text(), QStringLiteral("/f/a b%#c\uFFFD.ged\n/g h/third.ged"));
    // The URI list keeps the raw byte percent-encoded, escapes the space, percent sign and hash,
    // and ends every entry with CR LF, the last one too.
    QCOMPARE(data->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///f/a%20b%25%23c%E9.ged\r\nfile:///g%20h/third.ged\r\n"));
}

void TestTableCommands::ctrlCCopiesPathsOnlyFromTheTable() {
    TableWindow w;
    w.add(Row("/f/", kOddName));
    // Making row 0 current also selects it, so the table has a path to copy once it gets the
    // focus.
    w.view->setCurrentIndex(w.model.index(0, 0));
    QVERIFY2(w.showActive(), "the window did not become active");

    w.text->setText(QStringLiteral("typed text"));
    w.text->selectAll();
    w.text->setFocus();
    // With the text box focused, Ctrl+C must copy the box's own selected text. It must put no URI
    // list on the clipboard, so the table's shortcut does not take the key away from the box.
    QTest::keyClick(w.text, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("typed text"));
    QVERIFY2(!QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("text/uri-list")),
             "a text box's Ctrl+C copied the table's paths");

    w.view->setFocus();
    // The same key in the focused table copies the selected row's path as both text and URI list.
    QTest::keyClick(w.view, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/f/a b%#c\uFFFD.ged"));
    QCOMPARE(QGuiApplication::clipboard()->mimeData()->data(QStringLiteral("text/uri-list")),
             QByteArray("file:///f/a%20b%25%23c%E9.ged\r\n"));
}

void TestTableCommands::ctrlASelectsEveryRow() {
    TableWindow w;
    for (int i = 0; i < 5; ++i)
        w.add(Row("/f/", QByteArray::number(i) + ".ged"));
    // Row 2 is made current before Ctrl+A, so the check below can tell whether select-all moved
    // the current row.
    w.view->setCurrentIndex(w.model.index(2, 0));
    QVERIFY2(w.showActive(), "the window did not become active");
    w.view->setFocus();
    QTest::keyClick(w.view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.view->selectionModel()->selectedRows().size(), 5);
    QCOMPARE(w.view->selectionModel()->currentIndex().row(), 2); // the focused row stays
    // The commands report the selected rows in ascending row order, whatever order they were
    // selected in.
    QCOMPARE(w.commands->selectedRows(), (std::vector<int>{0, 1, 2, 3, 4}));
}

void TestTableCommands::statesFollowTheTable() {
    TableWindow w;
    // Reads the enabled flag of all three actions as one list, with a dash for each disabled one.
    // A single comparison then shows every state at each step.
    auto states = [&] {
        return QStringList{w.commands->copyPathAction()->isEnabled() ? "copy" : "-",
                           w.commands->showInFolderAction()->isEnabled() ? "show" : "-",
                           w.commands->exportAction()->isEnabled() ? "export" : "-"};
    };
    QCOMPARE(states(), (QStringList{"-", "-", "-"}));
    w.add(Row("/f/", "a.ged"));
    // One row but no selection: only Export is enabled, since it writes the whole table.
    QCOMPARE(states(), (QStringList{"-", "-", "export"}));
    w.view->setCurrentIndex(w.model.index(0, 0));
    // A current row that is also selected enables both Copy Path and Open Containing Folder.
    QCOMPARE(states(), (QStringList{"copy", "show", "export"}));
    w.view->selectionModel()->clearSelection();
    // Clearing the selection keeps the current row. Open Containing Folder, which follows the
    // current row, stays enabled, while Copy Path, which needs a selection, turns off.
    QCOMPARE(states(), (QStringList{"-", "show", "export"}));
    w.model.clearRows();
    // An empty model disables every action, Export included.
    QCOMPARE(states(), (QStringList{"-", "-", "-"}));
}

void TestTableCommands::showInFolderAsksTheDesktop() {
    TableWindow w;
    w.add(Row("/f/", "a.ged"));
    w.add(Row("/f/", kOddName));
    w.select({0, 1});
    // NoUpdate makes row 1 current without changing the two-row selection. The single path
    // expected below shows the command uses only the current row, not each selected one.
    w.view->selectionModel()->setCurrentIndex(w.model.index(1, 0), QItemSelectionModel::NoUpdate);
    w.commands->showInFolderAction()->trigger();
    QCOMPARE(w.shell.shownInFileManager, QStringList{DecodeNativePath("/f/" + kOddName)});
    QCOMPARE(w.warnings.shown, QStringList());
}

void TestTableCommands::showInFolderFailureWarns() {
    TableWindow w;
    w.add(Row("/f/", "a.ged"));
    w.view->setCurrentIndex(w.model.index(0, 0));
    // The shell now reports failure. The command must answer with one warning that quotes the
    // path.
    w.shell.showSucceeds = false;
    w.commands->showInFolderAction()->trigger();
    QCOMPARE(w.warnings.shown,
             QStringList{QStringLiteral("The folder of \"/f/a.ged\" could not be shown.")});
}

void TestTableCommands::exportWritesTheTableInItsOrder_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("format");
    // A known suffix on the typed name decides the format, even when the chosen filter names
    // another one.
    QTest::newRow("suffix decides") << "t.json"
                                    << "CSV (*.csv)"
                                    << "t.json" << int(RowFormat::Json);
    // With no suffix, the filter decides the format and its suffix is appended to the name.
    QTest::newRow("filter decides, suffix added") << "t"
                                                  << "TSV (*.tsv)"
                                                  << "t.tsv" << int(RowFormat::Tsv);
    // The suffix is matched regardless of case, and the name is written exactly as typed.
    QTest::newRow("csv") << "t.CSV"
                         << "JSON lines (*.json)"
                         << "t.CSV" << int(RowFormat::Csv);
}

void TestTableCommands::exportWritesTheTableInItsOrder() {
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, written);
    QFETCH(int, format);
    TableWindow w;
    w.add(Row("/f/", "b.ged"));
    w.add(Row("/f/", kOddName));
    // Rows are added in found order: b.ged, the odd name, then a name containing a comma and
    // quotes.
    w.add(Row("/f/", "c, \"quoted\".ged"));
    // The table's own order: rows moved, as a sort moves them.
    w.model.reorder({2, 0, 1});
    QTemporaryDir out;
    // The scripted answer puts the file inside a temporary folder, which is removed when the test
    // ends.
    w.picker.answer = TableFileAnswer{out.filePath(name), filter};
    w.commands->exportAction()->trigger();
    QCOMPARE(w.warnings.shown, QStringList());
    // The dialog opens in the export folder, with a default name ending in .csv.
    QCOMPARE(w.picker.startedAt, QStringLiteral("/home/anna/Documents/Quendal table.csv"));
    // The expected rows in the reordered table's order: the model's rows 2, 0 and 1 become the
    // quoted name, b.ged and the odd name.
    const std::vector<FoundFile> rows = {Row("/f/", "c, \"quoted\".ged"), Row("/f/", "b.ged"),
                                         Row("/f/", kOddName)};
    // The expected bytes come from the same TableFileBytes function, so this test checks which
    // rows, their order and the format, not the layout of each format.
    const QByteArray expected = TableFileBytes(RowFormat(format), 3, [&](int row) {
        FoundFile f = rows[size_t(row)];
        f.DateModifiedRaw = 45413.5;
        return f;
    });
    QCOMPARE(ReadAll(out.filePath(written)), expected);
}

void TestTableCommands::exportCancelledWritesNothing() {
    TableWindow w;
    w.add(Row("/f/", "b.ged"));
    // No answer is scripted, so the dialog is taken as cancelled. It must be asked exactly once,
    // no file may be created and no warning shown.
    w.commands->exportAction()->trigger();
    QCOMPARE(w.picker.asked, 1);
    QCOMPARE(w.calls.count(FileCall::CreateExclusive), 0);
    QCOMPARE(w.warnings.shown, QStringList());
}

void TestTableCommands::exportFailureWarns() {
    TableWindow w;
    w.add(Row("/f/", "b.ged"));
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("t.csv"));
    // An empty filter leaves the .csv suffix to decide the format.
    w.picker.answer = TableFileAnswer{path, QString()};
    // Every write fails with ENOSPC, so the export must fail partway and report the error.
    w.calls.failOn(FileCall::Write, ENOSPC);
    w.commands->exportAction()->trigger();
    QCOMPARE(w.warnings.shown.size(), 1);
    // The warning must name the operation and the target path. On failure the whole warning is
    // printed.
    QVERIFY2(w.warnings.shown[0].startsWith(
                 QStringLiteral("The table could not be exported: cannot write \"") + path),
             qPrintable(w.warnings.shown[0]));
    QVERIFY2(!QFile::exists(path), "a half-written table was left");
    // No file may remain in the folder, hidden ones included, so any partial file written on the
    // way must also be removed.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestTableCommands::targetOfAnswer_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("format");
    QTest::newRow("no suffix, CSV filter") << "/a/t"
                                           << "CSV (*.csv)"
                                           << "/a/t.csv" << int(RowFormat::Csv);
    QTest::newRow("no suffix, JSON filter") << "/a/t"
                                            << "JSON lines (*.json)"
                                            << "/a/t.json" << int(RowFormat::Json);
    // .txt is not a table suffix, so it stays and the filter's suffix is added after it.
    QTest::newRow("other suffix kept, filter's added") << "/a/t.txt"
                                                       << "TSV (*.tsv)"
                                                       << "/a/t.txt.tsv" << int(RowFormat::Tsv);
    // A filter naming no table suffix falls back to CSV.
    QTest::newRow("unknown filter: CSV") << "/a/t"
                                         << "All (*)"
                                         << "/a/t.csv" << int(RowFormat::Csv);
    QTest::newRow("suffix wins over filter") << "/a/t.tsv"
                                             << "CSV (*.csv)"
                                             << "/a/t.tsv" << int(RowFormat::Tsv);
}

void TestTableCommands::targetOfAnswer() {
    QFETCH(QString, path);
    QFETCH(QString, filter);
    QFETCH(QString, target);
    QFETCH(int, format);
    // Calls the pure mapping from a dialog answer to a path and format, with no window involved.
    const TableFileTarget got = TableFileTargetOf({path, filter});
    QCOMPARE(got.path, target);
    QCOMPARE(int(got.format), format);
}

QTEST_MAIN(TestTableCommands)
#include "tst_tablecommands.moc"
