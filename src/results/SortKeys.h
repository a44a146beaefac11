#pragma once

#include "FileNameListModel.h"
#include "ResultColumns.h"

#include <QLocale>
#include <vector>

enum class KeyKind { Natural, Numeric };

struct SortKey {
    ResultColumn column;
    KeyKind kind;
};

// The keys a sort by column compares, in order, ending with the "Name" and "Path" tie-breaks.
std::vector<SortKey> SortKeysFor(int sortColumn);

// The order of the rows under one sort column. FileNameListCompareItems asks it about two rows
// and a header click has it order them all: both compare key by key with compareKey(). The
// sort orders the rows by the first key, then each run of rows still equal by the next key,
// and so on; before each key it reads that key once for the rows that still need it, as a
// number whose order is the key's order (for natural keys, the rank of the text), so a tie-break
// costs nothing where no two rows tie.
class RowOrder {
public:
    RowOrder(const FileNameListModel& model, int sortColumn, const QLocale& locale = QLocale());

    // -1, 0 or 1, as row1 comes before, with or after row2 in ascending order.
    int compare(int row1, int row2) const;

    // Every row, in ascending order or, with the comparison negated as a whole, descending.
    std::vector<int> sortedRows(bool descending);

private:
    int compareKey(size_t key, int row1, int row2) const;
    quint64 numericKey(ResultColumn column, int row) const;
    // Fills m_read[key] for the given rows.
    void readKey(size_t key, const std::vector<int>& rows);
    void readNaturalRanks(ResultColumn column, const std::vector<int>& rows,
                          std::vector<quint64>& into);

    const FileNameListModel& m_model;
    QLocale m_locale;
    std::vector<SortKey> m_keys;
    std::vector<std::vector<quint64>> m_read; // per key, per row; only while sortedRows() runs
    std::vector<quint64> m_sharedRanks;       // of every shared text, once needed
};
