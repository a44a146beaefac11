/*
 * Wraps the row model and its selection, counts nested bulk updates, sends a delayed notice when
 * the focused row changes, and sorts rows on a header click. Rows appended inside a bulk update
 * reach views only when the outermost update ends.
 */
#include "ResultTable.h"

#include "RawNumbers.h"
#include "SortKeys.h"
#include "platform/NativeFile.h"

#include <vector>

ResultTable::ResultTable(QObject* parent) : QObject(parent), m_selection(&m_model) {
    // Rows keep arrival order, but the Path header shows an ascending mark.
    m_marks[size_t(ColumnIndex(ResultColumn::Path))] = SortMark::Ascend; // shown, not applied
    m_focusNotice.setSingleShot(true);
    m_focusNotice.setInterval(kFocusNoticeDelayMs);
    connect(&m_focusNotice, &QTimer::timeout, this, &ResultTable::FileNameListItemFocused);
    // Every change of the focused row restarts the wait, so a held arrow key gives one notice.
    connect(&m_selection, &QItemSelectionModel::currentRowChanged, this,
            [this] { m_focusNotice.start(); });
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] { m_focusNotice.start(); });
}

void ResultTable::clearRows() {
    m_model.clearRows();
}

void ResultTable::enterBulkUpdate() {
    // Only the outermost enter emits, so nested updates give one signal.
    if (m_bulkCount++ == 0)
        Q_EMIT bulkUpdateEntered();
}

void ResultTable::leaveBulkUpdate() {
    // An unmatched leave is ignored, keeping the count at or above 0.
    if (m_bulkCount == 0)
        return;
    if (--m_bulkCount == 0) {
        m_model.announcePendingRows();
        Q_EMIT bulkUpdateLeft();
    }
}

// This path reads the dates back itself; inside a bulk update the row waits to be announced.
void ResultTable::AddResultRow(const FoundFile& file) {
    FoundFile row = file;
    row.DateModifiedRaw = ReadBackValue(row.DateModifiedRaw);
    row.LogFileDateRaw = ReadBackValue(row.LogFileDateRaw);
    m_model.appendRow(std::move(row), m_bulkCount == 0);
}

// The rows are appended unannounced, then announced at once; inside a bulk update they wait for
// leaveBulkUpdate.
void ResultTable::AddResultRows(std::vector<FoundFile>&& rows) {
    for (FoundFile& row : rows)
        m_model.appendRow(std::move(row), false);
    rows.clear();
    if (m_bulkCount == 0)
        m_model.announcePendingRows();
}

void ResultTable::focusRow(std::optional<int> row) {
    if (!row || *row < 0 || *row >= rowCount()) {
        m_selection.clear();
        return;
    }
    // Pending rows are announced first, so the focused row is one that views know of.
    m_model.announcePendingRows();
    m_selection.setCurrentIndex(m_model.index(*row, 0),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::optional<int> ResultTable::focusedRow() const {
    const QModelIndex current = m_selection.currentIndex();
    if (!current.isValid())
        return std::nullopt;
    return current.row();
}

void ResultTable::setCellText(int row, ResultColumn column, const QString& text) {
    m_model.setCellText(row, column, text);
}

std::optional<int> ResultTable::rowAt(int position) const {
    if (position < 0 || position >= rowCount())
        return std::nullopt;
    return position;
}

void ResultTable::makeVisible(int row) {
    // Nothing scrolls during a bulk update, without a viewport, or when the row is already on
    // screen.
    if (inBulkUpdate() || !m_viewport || m_viewport->isRowOnScreen(row))
        return;
    m_viewport->scrollRowToTop(row);
}

void ResultTable::FileNameListItemFocused() {
    const std::optional<int> row = focusedRow();
    if (!row || !m_target)
        return;
    const QString full = cellText(*row, ResultColumn::Path) + cellText(*row, ResultColumn::Name);
    const bool open = StatPath(full).isFile;
    // A raw log date of "0" means no log file; Open and View both follow whether the path is a
    // regular file.
    const bool logFile = cellText(*row, ResultColumn::LogFileDateRaw) != QLatin1String("0");
    m_target->setFileActionsEnabled(open, open, logFile);
}

void ResultTable::FileNameListDblClick() {
    if (m_target)
        m_target->runOpen();
}

int ResultTable::FileNameListCompareItems(int item1, int item2) const {
    return RowOrder(m_model, m_sortColumn).compare(item1, item2);
}

void ResultTable::headerClick(int column) {
    // Out-of-range and raw columns never sort.
    if (column < 0 || column >= kResultColumnCount || ResultColumnLayouts()[size_t(column)].raw)
        return;
    // A second click on the marked column flips it; any other column starts ascending, so the
    // first click on Path gives Descend.
    const SortMark mark =
        m_marks[size_t(column)] == SortMark::Ascend ? SortMark::Descend : SortMark::Ascend;
    m_marks.fill(SortMark::None);
    m_marks[size_t(column)] = mark;
    m_sortColumn = column;
    Q_EMIT sortMarksChanged();

    enterBulkUpdate();
    // The comparison of FileNameListCompareItems, with every key read once for the sort.
    m_model.reorder(RowOrder(m_model, m_sortColumn).sortedRows(mark == SortMark::Descend));
    FileNameListSortEnd();
    leaveBulkUpdate();
}

void ResultTable::FileNameListSortEnd() {
    const std::optional<int> focused = focusedRow();
    if (!focused)
        return;
    // One bulk level is left so that makeVisible can scroll; leaving to 0 announces rows and emits
    // bulkUpdateLeft, and the level is entered again after.
    const bool leftBulk = inBulkUpdate();
    if (leftBulk)
        leaveBulkUpdate();
    const int p = position(*focused);
    // The row two above the focused one goes to the top, leaving context: position 5 gives 3,
    // position 1 gives 0.
    int t = p;
    if (t > 0)
        --t;
    if (t > 0)
        --t;
    if (const std::optional<int> row = rowAt(t))
        makeVisible(*row);
    if (leftBulk)
        enterBulkUpdate();
}
