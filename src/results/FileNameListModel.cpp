/*
 * Holds the search results as a table model for Qt views and stores each row compactly. Names and
 * dates are kept as their own strings. The columns that repeat across rows (Type, Program, Dest,
 * Char, BOM and Path) are stored as ids into m_shared. Numeric cells are kept as raw numbers whose
 * text is made on demand, and a text that differs from what its number would give is set aside in
 * m_kept, reached through a 1-based index. Rows become visible to views only when
 * announcePendingRows reports them, and reorder permutes the stored rows in place, carrying
 * persistent indexes along.
 */
#include "FileNameListModel.h"

#include "FilePathsMimeData.h"
#include "RawNumbers.h"
#include "common/NumberText.h"
#include "common/SizeText.h"
#include "platform/AbsolutePath.h"

#include <algorithm>

// Every recent-id list starts out full of kNoText, which internShared takes as the end of the
// list.
FileNameListModel::FileNameListModel(QObject* parent) : QAbstractTableModel(parent) {
    for (auto& recent : m_recentShared)
        recent.fill(kNoText);
}

int FileNameListModel::rowCount(const QModelIndex& parent) const {
    // Only announced rows are visible; rows appended without announcing stay hidden until
    // announcePendingRows reports them.
    return parent.isValid() ? 0 : m_announced;
}

int FileNameListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kResultColumnCount;
}

QVariant FileNameListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cellText(index.row(), ResultColumn(index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ResultColumnLayouts()[size_t(index.column())].alignment |
                                   Qt::AlignVCenter);
    case Qt::DecorationRole:
        // Only the Name column carries a decoration, and only once setNameDecoration has supplied
        // a function; that function receives the row's name.
        if (index.column() != ColumnIndex(ResultColumn::Name) || !m_nameDecoration)
            return {};
        return m_nameDecoration(m_rows[size_t(index.row())].name);
    default:
        return {};
    }
}

QVariant FileNameListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kResultColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(ResultColumnLayouts()[size_t(section)].caption);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ResultColumnLayouts()[size_t(section)].alignment |
                                   Qt::AlignVCenter);
    return {};
}

Qt::ItemFlags FileNameListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled |
           Qt::ItemNeverHasChildren;
}

QStringList FileNameListModel::mimeTypes() const {
    return FilePathsMimeTypes();
}

QMimeData* FileNameListModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    rows.reserve(size_t(indexes.size()));
    for (const QModelIndex& index : indexes) {
        if (checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            rows.push_back(index.row());
    }
    if (rows.empty())
        return nullptr;
    // A selection lists each row once per column, in the order it was made.
    std::sort(rows.begin(), rows.end());
    // Example: rows 3 and 1 selected across two columns give [3,1,3,1], which sorts to [1,1,3,3]
    // and dedupes to [1,3], so each file's path appears once, in row order.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QStringList paths;
    paths.reserve(qsizetype(rows.size()));
    for (const int row : rows)
        paths << fullPath(row);
    // The data object is released from its owner, so the caller takes ownership, as Qt's mimeData
    // expects.
    return FilePathsMimeData(paths).release();
}

Qt::DropActions FileNameListModel::supportedDragActions() const {
    return Qt::CopyAction; // the files stay where they are
}

void FileNameListModel::setNameDecoration(NameDecoration decoration) {
    m_nameDecoration = std::move(decoration);
    // Views are told at once about new decorations for the Name cell of every announced row; with
    // no rows there is nothing to report.
    if (m_announced > 0) {
        const QModelIndex first = index(0, ColumnIndex(ResultColumn::Name));
        Q_EMIT dataChanged(first, index(m_announced - 1, first.column()), {Qt::DecorationRole});
    }
}

QString FileNameListModel::fullPath(int row) const {
    // The Path cell's text and the name are joined as they stand, and only then is AbsolutePath
    // applied.
    return AbsolutePath(cellText(row, ResultColumn::Path) + cellText(row, ResultColumn::Name));
}

FoundFile FileNameListModel::foundFile(int row) const {
    const StoredRow& r = m_rows[size_t(row)];
    FoundFile file;
    file.Name = r.name;
    file.Path = cellText(row, ResultColumn::Path);
    if (const QString* size = keptText(row, ResultColumn::Size))
        file.Size = *size; // else made from SizeRaw where it is written
    file.SizeRaw = r.sizeRaw;
    file.DateModified = r.dateModified;
    file.DateModifiedRaw = r.dateModifiedRaw;
    file.LogFileDate = r.logFileDate;
    file.LogFileDateRaw = r.logFileDateRaw;
    file.Type = cellText(row, ResultColumn::Type);
    file.Program = cellText(row, ResultColumn::Program);
    file.Dest = cellText(row, ResultColumn::Dest);
    file.Char = cellText(row, ResultColumn::Char);
    file.BOM = cellText(row, ResultColumn::BOM);
    return file;
}

void FileNameListModel::clearRows() {
    beginResetModel();
    m_rows.clear();
    m_kept.clear();
    m_kept.shrink_to_fit();
    m_shared.clear();
    // The recent-id lists are cleared together with m_shared, since the ids they hold would
    // otherwise name texts that no longer exist.
    for (auto& recent : m_recentShared)
        recent.fill(kNoText);
    m_announced = 0;
    endResetModel();
}

void FileNameListModel::appendRow(FoundFile&& row, bool announce) {
    StoredRow stored;
    stored.name = std::move(row.Name);
    stored.dateModified = std::move(row.DateModified);
    stored.logFileDate = std::move(row.LogFileDate);
    stored.sizeRaw = row.SizeRaw;
    stored.dateModifiedRaw = row.DateModifiedRaw;
    stored.logFileDateRaw = row.LogFileDateRaw;
    // This order fixes the slot numbers: slot 5 is Path, matching sharedSlotOf, and slots 0 to 4
    // must follow the column order from Type onward.
    const std::array<const QString*, kSharedSlots> shared = {&row.Type, &row.Program, &row.Dest,
                                                             &row.Char, &row.BOM,     &row.Path};
    for (size_t k = 0; k < shared.size(); ++k)
        stored.shared[k] = internShared(k, *shared[k]);
    // The size text is kept only when it is not null and IsSizeKBText does not accept it for
    // SizeRaw; otherwise cellText makes it from SizeKBText when asked.
    if (!row.Size.isNull() && !IsSizeKBText(row.Size, row.SizeRaw))
        keptTextsOf(stored)[MadeSize] = std::move(row.Size);
    m_rows.push_back(std::move(stored));
    // With announce false, the row is stored but not shown; a later announcePendingRows reports
    // all such rows in one insertion.
    if (announce)
        announcePendingRows();
}

quint32 FileNameListModel::internShared(std::size_t k, const QString& text) {
    // Each slot keeps a short list of recently used ids, most recent first. A hit moves its id to
    // the front; a miss interns the text in m_shared and puts the new id in front, dropping the
    // last one.
    std::array<quint32, kRecentPerSlot>& recent = m_recentShared[k];
    for (std::size_t r = 0; r < kRecentPerSlot && recent[r] != kNoText; ++r) {
        const quint32 id = recent[r];
        const QString& held = m_shared.text(id);
        // Rows of one folder share its path's very text: no need to compare the characters.
        const bool same =
            held.constData() == text.constData() ? held.size() == text.size() : held == text;
        if (same) {
            // Example: with recent [a,b,c,d] and a hit at r = 2, the rotation gives [c,a,b,d].
            std::rotate(recent.begin(), recent.begin() + r, recent.begin() + r + 1);
            return id;
        }
    }
    const quint32 id = m_shared.intern(text);
    // Rotating right by one turns [a,b,c,d] into [d,a,b,c]; the oldest id, d, is then overwritten
    // by the new one.
    std::rotate(recent.begin(), recent.end() - 1, recent.end());
    recent[0] = id;
    return id;
}

void FileNameListModel::announcePendingRows() {
    const int stored = storedRowCount();
    if (stored == m_announced)
        return;
    // Example: with 10 rows stored and 7 announced, rows 7 to 9 are reported as inserted.
    beginInsertRows({}, m_announced, stored - 1);
    m_announced = stored;
    endInsertRows();
}

std::optional<FileNameListModel::MadeCell> FileNameListModel::madeCellOf(ResultColumn column) {
    switch (column) {
    case ResultColumn::Size:
        return MadeSize;
    case ResultColumn::SizeRaw:
        return MadeSizeRaw;
    case ResultColumn::DateModifiedRaw:
        return MadeDateModifiedRaw;
    case ResultColumn::LogFileDateRaw:
        return MadeLogFileDateRaw;
    default:
        return std::nullopt;
    }
}

bool FileNameListModel::isShared(ResultColumn column) {
    return sharedSlotOf(column) >= 0;
}

int FileNameListModel::sharedSlotOf(ResultColumn column) {
    // Path is slot 5 wherever its column sits. Columns from Type onward map to slots 0, 1, ... by
    // their distance from Type, and every other column maps to -1.
    if (column == ResultColumn::Path)
        return 5;
    const int c = ColumnIndex(column);
    return c >= ColumnIndex(ResultColumn::Type) ? c - ColumnIndex(ResultColumn::Type) : -1;
}

quint32 FileNameListModel::sharedTextId(int row, ResultColumn column) const {
    return m_rows[size_t(row)].shared[size_t(sharedSlotOf(column))];
}

double FileNameListModel::dateRaw(int row, ResultColumn column) const {
    const StoredRow& r = m_rows[size_t(row)];
    // Any column other than LogFileDateRaw gives the modification date's number.
    return column == ResultColumn::LogFileDateRaw ? r.logFileDateRaw : r.dateModifiedRaw;
}

const QString* FileNameListModel::keptText(int row, ResultColumn column) const {
    const StoredRow& r = m_rows[size_t(row)];
    const std::optional<MadeCell> made = madeCellOf(column);
    // Only columns with a made cell can hold a kept text, and a row whose kept is 0 has none at
    // all.
    if (!made || r.kept == 0)
        return nullptr;
    const std::optional<QString>& text = m_kept[r.kept - 1][*made];
    return text ? &*text : nullptr;
}

FileNameListModel::KeptTexts& FileNameListModel::keptTextsOf(StoredRow& row) {
    // kept is 1-based so that 0 can mean no entry; the entry is added on first need and stays
    // until clearRows.
    if (row.kept == 0) {
        m_kept.emplace_back();
        row.kept = quint32(m_kept.size());
    }
    return m_kept[row.kept - 1];
}

QString FileNameListModel::cellText(int row, ResultColumn column) const {
    // The default QLocale decides how the raw date numbers are written.
    return cellText(row, column, QLocale());
}

QString FileNameListModel::cellText(int row, ResultColumn column, const QLocale& locale) const {
    if (const QString* kept = keptText(row, column))
        return *kept;
    const StoredRow& r = m_rows[size_t(row)];
    switch (column) {
    case ResultColumn::Name:
        return r.name;
    case ResultColumn::Size:
        return SizeKBText(r.sizeRaw);
    case ResultColumn::SizeRaw:
        return PlainNumberText(r.sizeRaw);
    case ResultColumn::DateModified:
        return r.dateModified;
    case ResultColumn::DateModifiedRaw:
        return GeneralNumberText(r.dateModifiedRaw, locale);
    case ResultColumn::LogFileDate:
        return r.logFileDate;
    case ResultColumn::LogFileDateRaw:
        return GeneralNumberText(r.logFileDateRaw, locale);
    default:
        return m_shared.text(sharedTextId(row, column));
    }
}

void FileNameListModel::setCellText(int row, ResultColumn column, const QString& text) {
    StoredRow& r = m_rows[size_t(row)];
    const QLocale locale;
    // A made cell keeps a text only when its number would not give that text back.
    auto keep = [&](MadeCell cell, const QString& made) {
        if (text == made) {
            if (r.kept != 0)
                m_kept[r.kept - 1][cell].reset();
        } else {
            keptTextsOf(r)[cell] = text;
        }
    };
    switch (column) {
    case ResultColumn::Name:
        r.name = text;
        break;
    case ResultColumn::Size:
        keep(MadeSize, SizeKBText(r.sizeRaw));
        break;
    case ResultColumn::SizeRaw: {
        // The size text stays as it was; it no longer follows from the new count.
        if (!keptText(row, ResultColumn::Size))
            keptTextsOf(r)[MadeSize] = SizeKBText(r.sizeRaw);
        r.sizeRaw = RawCellCount(text, locale);
        keep(MadeSizeRaw, PlainNumberText(r.sizeRaw));
        // The Size text is kept at this point, because the step above made it so. It is dropped
        // again when the new count gives the same text, so the cell follows the number once more.
        if (*keptText(row, ResultColumn::Size) == SizeKBText(r.sizeRaw))
            m_kept[r.kept - 1][MadeSize].reset();
        break;
    }
    case ResultColumn::DateModified:
        r.dateModified = text;
        break;
    case ResultColumn::DateModifiedRaw:
        r.dateModifiedRaw = RawCellNumber(text, locale);
        keep(MadeDateModifiedRaw, GeneralNumberText(r.dateModifiedRaw, locale));
        break;
    case ResultColumn::LogFileDate:
        r.logFileDate = text;
        break;
    case ResultColumn::LogFileDateRaw:
        r.logFileDateRaw = RawCellNumber(text, locale);
        keep(MadeLogFileDateRaw, GeneralNumberText(r.logFileDateRaw, locale));
        break;
    default:
        // A shared cell always interns the text anew here, without consulting the recent-id lists.
        r.shared[size_t(sharedSlotOf(column))] = m_shared.intern(text);
        break;
    }
    // Rows stored but not yet announced are not visible, so no view is told about them.
    if (row < m_announced) {
        const QModelIndex cell = index(row, ColumnIndex(column));
        Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

void FileNameListModel::reorder(const std::vector<int>& order) {
    // Pending rows are announced first, so that every stored row is in the model before the layout
    // change.
    announcePendingRows();
    const int n = storedRowCount();
    // order must be a permutation of 0 to n-1, where order[p] is the old index of the row that
    // ends up at position p.
    Q_ASSERT(int(order.size()) == n);

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Rows move along the cycles of the permutation, in place: no second copy of the table.
    std::vector<int> newPosition(static_cast<size_t>(n));
    // newPosition is the inverse: for each old index i, the position that row moves to.
    for (int p = 0; p < n; ++p)
        newPosition[size_t(order[size_t(p)])] = p;
    std::vector<bool> placed(static_cast<size_t>(n), false);
    for (int start = 0; start < n; ++start) {
        if (placed[size_t(start)])
            continue;
        // Position start receives row order[start], whose place receives order[that], ...
        StoredRow carried = std::move(m_rows[size_t(start)]);
        int p = start;
        // Example: order [2,0,1] starting at 0 carries row 0, puts row 2 at 0, then row 1 at 2,
        // then the carried row 0 at 1, giving [row2,row0,row1] with every position placed.
        while (order[size_t(p)] != start) {
            m_rows[size_t(p)] = std::move(m_rows[size_t(order[size_t(p)])]);
            placed[size_t(p)] = true;
            p = order[size_t(p)];
        }
        m_rows[size_t(p)] = std::move(carried);
        placed[size_t(p)] = true;
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& old : before)
        after << index(newPosition[size_t(old.row())], old.column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
