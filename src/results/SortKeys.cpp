#include "SortKeys.h"

#include "NaturalCompare.h"
#include "RawNumbers.h"

#include <QHash>
#include <algorithm>
#include <cstring>
#include <numeric>

std::vector<SortKey> SortKeysFor(int sortColumn) {
    using C = ResultColumn;
    const KeyKind N = KeyKind::Natural, X = KeyKind::Numeric;
    std::vector<SortKey> keys;
    switch (C(sortColumn)) {
    case C::Path:
        keys = {{C::Path, N}};
        break;
    case C::Size:
        keys = {{C::SizeRaw, X}};
        break;
    case C::DateModified:
        keys = {{C::DateModifiedRaw, X}};
        break;
    case C::LogFileDate:
        keys = {{C::LogFileDateRaw, X}};
        break;
    case C::Type:
        keys = {{C::Type, N}, {C::LogFileDateRaw, N}};
        break; // log dates as texts
    case C::Program:
        keys = {{C::Program, N}, {C::Dest, N}};
        break;
    case C::Dest:
        keys = {{C::Dest, N}, {C::Program, N}};
        break;
    case C::Char:
        keys = {{C::Char, N}, {C::BOM, N}};
        break;
    case C::BOM:
        keys = {{C::BOM, N}, {C::Char, N}};
        break;
    default:
        break; // "Name" has no key of its own
    }
    keys.push_back({C::Name, N});
    keys.push_back({C::Path, N});
    return keys;
}

namespace {
int Compare(quint64 a, quint64 b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Ranks of texts in natural order: texts that compare equal (Smith and smith) share a rank.
// textOf(t) gives text t of count as a QStringView.
template <typename TextOf> std::vector<quint64> RanksOf(size_t count, TextOf textOf) {
    // All keys in one buffer: no allocation per text.
    std::string units;
    std::vector<size_t> starts(count + 1);
    for (size_t t = 0; t < count; ++t) {
        starts[t] = units.size();
        AppendNaturalSortKey(textOf(t), units);
    }
    starts[count] = units.size();
    const std::string_view all(units);
    auto key = [&](quint32 t) { return all.substr(starts[t], starts[t + 1] - starts[t]); };
    // Texts often begin alike (tree1.ged, tree2.ged): the eight bytes after what every key
    // shares decide most comparisons as one number.
    size_t common = count == 0 ? 0 : key(0).size();
    for (quint32 t = 1; t < count && common > 0; ++t) {
        const std::string_view k = key(t);
        size_t same = 0;
        while (same < common && same < k.size() && k[same] == key(0)[same])
            ++same;
        common = same;
    }
    struct Prefixed {
        quint64 prefix;
        quint32 text;
    };
    std::vector<Prefixed> order(count);
    for (quint32 t = 0; t < count; ++t) {
        const std::string_view k = key(t);
        quint64 prefix = 0;
        for (size_t b = 0; b < 8; ++b)
            prefix = prefix << 8 | (common + b < k.size() ? quint8(k[common + b]) : 0);
        order[t] = {prefix, t};
    }
    std::sort(order.begin(), order.end(), [&](const Prefixed& a, const Prefixed& b) {
        if (a.prefix != b.prefix)
            return a.prefix < b.prefix;
        return key(a.text) < key(b.text);
    });
    std::vector<quint64> ranks(count);
    quint64 rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && key(order[i - 1].text) != key(order[i].text))
            ++rank;
        ranks[order[i].text] = rank;
    }
    return ranks;
}

std::vector<quint64> RanksOf(const std::vector<QString>& texts) {
    return RanksOf(texts.size(), [&](size_t t) { return QStringView(texts[t]); });
}

// Each distinct text once, and for every row the number of its text among them.
struct DistinctTexts {
    std::vector<QString> texts;

    quint32 add(const QString& text) {
        texts.push_back(text);
        return quint32(texts.size() - 1);
    }
};

struct Run {
    size_t begin, end;
};
} // namespace

RowOrder::RowOrder(const FileNameListModel& model, int sortColumn, const QLocale& locale)
    : m_model(model), m_locale(locale), m_keys(SortKeysFor(sortColumn)) {}

int RowOrder::compare(int row1, int row2) const {
    int result = 0;
    for (size_t k = 0; k < m_keys.size() && result == 0; ++k)
        result = compareKey(k, row1, row2);
    return result;
}

int RowOrder::compareKey(size_t k, int row1, int row2) const {
    if (k < m_read.size() && !m_read[k].empty())
        return Compare(m_read[k][size_t(row1)], m_read[k][size_t(row2)]);
    const SortKey& key = m_keys[k];
    if (key.kind == KeyKind::Numeric)
        return Compare(numericKey(key.column, row1), numericKey(key.column, row2));
    return NaturalCompare(m_model.cellText(row1, key.column, m_locale),
                          m_model.cellText(row2, key.column, m_locale));
}

quint64 RowOrder::numericKey(ResultColumn column, int row) const {
    if (column == ResultColumn::SizeRaw)
        return OrderKey(m_model.sizeRaw(row));
    return OrderKey(m_model.dateRaw(row, column));
}

std::vector<int> RowOrder::sortedRows(bool descending) {
    const int rows = m_model.storedRowCount();
    std::vector<int> order(static_cast<size_t>(rows));
    std::iota(order.begin(), order.end(), 0);
    m_read.assign(m_keys.size(), {});
    // Runs of rows that every key so far finds equal; at first, all rows.
    std::vector<Run> runs;
    if (rows > 1)
        runs.push_back({0, order.size()});
    struct Keyed {
        quint64 number;
        int row;
    };
    std::vector<Keyed> keyed;
    for (size_t k = 0; k < m_keys.size() && !runs.empty(); ++k) {
        std::vector<int> needed;
        for (const Run& run : runs)
            needed.insert(needed.end(), order.begin() + qsizetype(run.begin),
                          order.begin() + qsizetype(run.end));
        readKey(k, needed);
        std::vector<Run> tied;
        for (const Run& run : runs) {
            // The key's numbers sit beside their rows while sorting, for quick access.
            const std::vector<quint64>& read = m_read[k];
            keyed.clear();
            for (size_t p = run.begin; p < run.end; ++p)
                keyed.push_back({read[size_t(order[p])], order[p]});
            // Descending negates the comparison as a whole, tie-breaks included.
            std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
                const int r = Compare(a.number, b.number);
                return descending ? r > 0 : r < 0;
            });
            for (size_t p = run.begin; p < run.end; ++p)
                order[p] = keyed[p - run.begin].row;
            size_t start = run.begin;
            for (size_t p = run.begin + 1; p <= run.end; ++p) {
                if (p < run.end && compareKey(k, order[start], order[p]) == 0)
                    continue;
                if (p - start > 1)
                    tied.push_back({start, p});
                start = p;
            }
        }
        runs = std::move(tied);
    }
    m_read.clear();
    return order;
}

void RowOrder::readKey(size_t k, const std::vector<int>& rows) {
    std::vector<quint64>& into = m_read[k];
    into.assign(size_t(m_model.storedRowCount()), 0);
    const SortKey& key = m_keys[k];
    if (key.kind == KeyKind::Natural) {
        readNaturalRanks(key.column, rows, into);
        return;
    }
    for (const int r : rows)
        into[size_t(r)] = numericKey(key.column, r);
}

void RowOrder::readNaturalRanks(ResultColumn column, const std::vector<int>& rows,
                                std::vector<quint64>& into) {
    if (FileNameListModel::isShared(column)) {
        // The shared texts are few: rank them, once per sort, not the rows.
        if (m_sharedRanks.empty()) {
            const TextPool& pool = m_model.sharedTexts();
            m_sharedRanks = RanksOf(pool.size(),
                                    [&](size_t id) { return QStringView(pool.text(quint32(id))); });
        }
        for (const int r : rows)
            into[size_t(r)] = m_sharedRanks[m_model.sharedTextId(r, column)];
        return;
    }
    DistinctTexts distinct;
    std::vector<quint32> textOfRow(rows.size());
    if (column == ResultColumn::SizeRaw || column == ResultColumn::DateModifiedRaw ||
        column == ResultColumn::LogFileDateRaw) {
        // Rows of equal numbers have equal texts, made once; a text set by hand stands alone.
        QHash<quint64, quint32> byNumber;
        for (size_t i = 0; i < rows.size(); ++i) {
            const int r = rows[i];
            if (const QString* kept = m_model.keptText(r, column)) {
                textOfRow[i] = distinct.add(*kept);
                continue;
            }
            const quint64 number = numericKey(column, r);
            auto found = byNumber.constFind(number);
            if (found == byNumber.constEnd())
                found =
                    byNumber.insert(number, distinct.add(m_model.cellText(r, column, m_locale)));
            textOfRow[i] = found.value();
        }
    } else {
        // Names are nearly all different: looking for equal ones would not pay, and each is
        // read where it is kept. Each text is used only until the next one is asked for.
        QString made;
        const std::vector<quint64> rankOfRow =
            column == ResultColumn::Name
                ? RanksOf(rows.size(),
                          [&](size_t i) { return QStringView(m_model.nameText(rows[i])); })
                : RanksOf(rows.size(), [&](size_t i) {
                      made = m_model.cellText(rows[i], column, m_locale);
                      return QStringView(made);
                  });
        for (size_t i = 0; i < rows.size(); ++i)
            into[size_t(rows[i])] = rankOfRow[i];
        return;
    }
    const std::vector<quint64> rankOfText = RanksOf(distinct.texts);
    for (size_t i = 0; i < rows.size(); ++i)
        into[size_t(rows[i])] = rankOfText[textOfRow[i]];
}
