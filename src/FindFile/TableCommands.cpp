/*
 * Builds three actions for the result table and keeps their enabled states in step with the view's
 * selection and the model's rows. Copy Path puts the model's mime data for the selected rows on
 * the clipboard. Open Containing Folder hands the focused row's path to askDesktop and warns if
 * the file manager did not start. Export Table asks the file picker for a target and writes every
 * model row through WriteTableFile. The view must already have its model set when this is
 * constructed, because the selection model is taken and connected then.
 */
#include "TableCommands.h"

#include "rows/TableExport.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMimeData>
#include <algorithm>

namespace {
const QString kDefaultExportName = QStringLiteral("Quendal table.csv");
} // namespace

TableCommands::TableCommands(QTableView* view, FileNameListModel* model,
                             TableCommandServices services, QWidget* dialogParent)
    : QObject(view), m_view(view), m_model(model), m_services(std::move(services)),
      m_dialogParent(dialogParent) {
    m_copyPath = new QAction(QStringLiteral("&Copy Path"), this);
    m_copyPath->setShortcut(QKeySequence::Copy);
    // Only while the table has the focus: in a text box Ctrl+C copies its text.
    m_copyPath->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The action has to be added to the view for its shortcut to fire within the view's context.
    view->addAction(m_copyPath);
    m_showInFolder = new QAction(QStringLiteral("Open Containing &Folder"), this);
    m_export = new QAction(QStringLiteral("&Export Table\u2026"), this);
    connect(m_copyPath, &QAction::triggered, this, &TableCommands::copyPaths);
    connect(m_showInFolder, &QAction::triggered, this, &TableCommands::showFocusedInFolder);
    connect(m_export, &QAction::triggered, this, &TableCommands::exportTable);

    QItemSelectionModel* selection = view->selectionModel();
    connect(selection, &QItemSelectionModel::selectionChanged, this, &TableCommands::updateStates);
    connect(selection, &QItemSelectionModel::currentChanged, this, &TableCommands::updateStates);
    connect(model, &QAbstractItemModel::modelReset, this, &TableCommands::updateStates);
    connect(model, &QAbstractItemModel::layoutChanged, this, &TableCommands::updateStates);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TableCommands::updateStates);
    // Sets the initial states, since none of the signals has fired yet.
    updateStates();
}

// Copy needs a selection, show needs a current index (a focused cell can exist with nothing
// selected), and export needs at least one row.
void TableCommands::updateStates() {
    const QItemSelectionModel* selection = m_view->selectionModel();
    m_copyPath->setEnabled(selection->hasSelection());
    m_showInFolder->setEnabled(selection->currentIndex().isValid());
    m_export->setEnabled(m_model->rowCount() > 0);
}

std::vector<int> TableCommands::selectedRows() const {
    // By ranges, not by cells: a whole table selected is a single range.
    std::vector<int> rows;
    // Example: ranges covering rows 2–4 and 3–5 (as with different column spans) give 2,3,4,3,4,5,
    // which the sort and unique reduce to 2,3,4,5.
    for (const QItemSelectionRange& range : m_view->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void TableCommands::copyPaths() {
    const std::vector<int> rows = selectedRows();
    if (rows.empty())
        return;
    QModelIndexList indexes;
    indexes.reserve(qsizetype(rows.size()));
    for (const int row : rows)
        indexes << m_model->index(row, 0);
    QGuiApplication::clipboard()->setMimeData(m_model->mimeData(indexes));
}

void TableCommands::showFocusedInFolder() {
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    // With no focused row, or no desktop bridge supplied, nothing happens.
    if (!current.isValid() || !m_services.askDesktop)
        return;
    // The path is read here on the UI thread and copied into both callbacks, so the job running
    // off that thread never reads the model.
    const QString path = m_model->fullPath(current.row());
    m_services.askDesktop(
        [path](DesktopShell& shell) {
            FileActionAnswer answer;
            answer.started = shell.showInFileManager(path);
            return answer;
        },
        [this, path](const FileActionAnswer& answer) {
            // The warning is shown only when the shell reports that it could not start.
            if (!answer.started)
                m_services.warnings->showWarning(m_dialogParent,
                                                 QStringLiteral("The folder of \"") +
                                                     QDir::toNativeSeparators(path) +
                                                     QStringLiteral("\" could not be shown."));
        });
}

void TableCommands::exportTable() {
    if (m_model->rowCount() == 0)
        return;
    // Without an exportFolder service, the start path is just the default name.
    QString folder = m_services.exportFolder ? m_services.exportFolder() : QString();
    // Adds a separator unless one is already there: "/home/a" becomes "/home/a/Quendal table.csv",
    // while "/home/a/" is left as it is.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) &&
        !folder.endsWith(QDir::separator()))
        folder += QLatin1Char('/');
    const std::optional<TableFileAnswer> answer =
        m_services.filePicker->pickTableFile(m_dialogParent, folder + kDefaultExportName);
    // A cancelled dialog writes nothing.
    if (!answer)
        return;
    // The target's path may have a suffix added, so it can differ from the name that was picked.
    const TableFileTarget target = TableFileTargetOf(*answer);
    QString problem;
    // Rows are fetched by index through foundFile, in the model's current order; on failure,
    // problem holds the reason shown.
    const bool written = WriteTableFile(
        *m_services.fileCalls, target.path, target.format, m_model->rowCount(),
        [this](int row) { return m_model->foundFile(row); }, problem);
    if (!written)
        m_services.warnings->showWarning(
            m_dialogParent, QStringLiteral("The table could not be exported: ") + problem);
}
