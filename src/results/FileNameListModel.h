#pragma once

#include "BlockVector.h"
#include "ResultColumns.h"
#include "TextPool.h"
#include "common/FoundFile.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <array>
#include <functional>
#include <optional>
#include <vector>

// The rows of the result table. A row keeps its texts and, for the size and the two dates, the
// numbers behind them; the raw cells' texts and the size text are made from those numbers when
// asked. Texts that many rows share are kept once. Rows appended while publishing is held back
// are kept but announced to views only when announcePendingRows() is called, so a bulk of rows
// costs one insertion, not one per row.
class FileNameListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit FileNameListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Copy and drag: the full paths of the rows the indexes are in, in table order.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The picture beside a name (its file type's icon), given by whoever shows the table; the
    // engine itself has none.
    using NameDecoration = std::function<QVariant(const QString& name)>;
    void setNameDecoration(NameDecoration decoration);

    void clearRows();
    // Appends a found file; its raw dates are the values their texts read back as
    // (ReadBackValue).
    void appendRow(FoundFile&& row, bool announce);
    void announcePendingRows();
    int storedRowCount() const { return int(m_rows.size()); }

    // The row's absolute path, the name's bytes kept exactly.
    QString fullPath(int row) const;
    // The row as a search hands it over, so that it is written out as quendal-scan writes it.
    FoundFile foundFile(int row) const;

    // Number texts use the decimal separator of the given locale (by default the current one).
    QString cellText(int row, ResultColumn column) const;
    QString cellText(int row, ResultColumn column, const QLocale& locale) const;
    // A raw cell's number follows its new text.
    void setCellText(int row, ResultColumn column, const QString& text);

    // What the sort reads: the numbers behind the raw cells, a raw cell's text when it was set
    // to one its number would not give back (else null), and the shared texts by their number.
    qint64 sizeRaw(int row) const { return m_rows[size_t(row)].sizeRaw; }
    const QString& nameText(int row) const { return m_rows[size_t(row)].name; }
    double dateRaw(int row, ResultColumn column) const;
    const QString* keptText(int row, ResultColumn column) const;
    static bool isShared(ResultColumn column);
    quint32 sharedTextId(int row, ResultColumn column) const;
    const TextPool& sharedTexts() const { return m_shared; }

    // Puts the rows in the given order (order[p] is the row that comes to position p); views
    // keep their current row.
    void reorder(const std::vector<int>& order);

private:
    static constexpr std::size_t kSharedSlots = 6;
    static constexpr std::size_t kRecentPerSlot = 4;
    static constexpr quint32 kNoText = ~quint32(0);

    // The cells made from numbers, each of which may instead hold a text it was set to.
    enum MadeCell { MadeSize, MadeSizeRaw, MadeDateModifiedRaw, MadeLogFileDateRaw, MadeCount };
    static std::optional<MadeCell> madeCellOf(ResultColumn column);
    static int sharedSlotOf(ResultColumn column);

    struct StoredRow {
        QString name;
        QString dateModified;
        QString logFileDate;
        qint64 sizeRaw = 0;
        double dateModifiedRaw = 0;
        double logFileDateRaw = 0;
        // Type, Program, Dest, Char, BOM, Path in m_shared.
        std::array<quint32, kSharedSlots> shared{};
        quint32 kept = 0; // 1 + index into m_kept when a made cell holds a set text
    };
    using KeptTexts = std::array<std::optional<QString>, MadeCount>;

    KeptTexts& keptTextsOf(StoredRow& row);
    // The pool's number of a shared text appended in slot k.
    quint32 internShared(std::size_t k, const QString& text);

    BlockVector<StoredRow> m_rows; // grows without moving rows: no long pause at a doubling
    std::vector<KeptTexts> m_kept;
    TextPool m_shared;
    // Per shared slot, the texts met last, latest first: a column holds few texts, and looking
    // at these few is cheaper than hashing each row's text.
    std::array<std::array<quint32, kRecentPerSlot>, kSharedSlots> m_recentShared;
    int m_announced = 0; // rows that views know of
    NameDecoration m_nameDecoration;
};
