/*
 * Turns the Export Table save dialog's answer into a file and a format. kFilterFormats is matched
 * to TableFileFilters by position, so the two lists must keep the same order.
 */
#include "TableFileDialog.h"

#include "rows/TableExport.h"

#include <QFileDialog>

namespace {
const RowFormat kFilterFormats[] = {RowFormat::Csv, RowFormat::Tsv, RowFormat::Json};
} // namespace

QStringList TableFileFilters() {
    return {QStringLiteral("CSV (*.csv)"), QStringLiteral("TSV (*.tsv)"),
            QStringLiteral("JSON lines (*.json)")};
}

TableFileTarget TableFileTargetOf(const TableFileAnswer& answer) {
    // A suffix that names a format wins over the chosen filter.
    if (const std::optional<RowFormat> format = TableFormatOfName(answer.path))
        return {answer.path, *format};
    const QStringList filters = TableFileFilters();
    // An unmatched filter makes indexOf return -1, which qMax raises to 0, giving CSV. A path
    // "/tmp/out" with "TSV (*.tsv)" gives index 1, so TSV and its suffix are used.
    const qsizetype chosen = qMax(qsizetype(0), filters.indexOf(answer.filter));
    const RowFormat format = kFilterFormats[chosen];
    return {answer.path + QLatin1Char('.') + TableFormatSuffix(format), format};
}

std::optional<TableFileAnswer> DesktopTableFilePicker::pickTableFile(QWidget* parent,
                                                                     const QString& startPath) {
    // CSV is preselected, and getSaveFileName writes the filter actually chosen back into filter.
    QString filter = TableFileFilters().first();
    const QString path =
        QFileDialog::getSaveFileName(parent, QStringLiteral("Export Table"), startPath,
                                     TableFileFilters().join(QStringLiteral(";;")), &filter);
    // An empty path means the dialog was cancelled.
    if (path.isEmpty())
        return std::nullopt;
    return TableFileAnswer{path, filter};
}
