#pragma once

#include "rows/RowFormat.h"

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// Where the user wants the table written: the chosen name and the file-type filter chosen
// with it.
struct TableFileAnswer {
    QString path;
    QString filter;
};

// The save dialog of Export Table; tests put a scripted one in its place.
class TableFilePicker {
public:
    virtual ~TableFilePicker() = default;
    // Nothing when cancelled.
    virtual std::optional<TableFileAnswer> pickTableFile(QWidget* parent,
                                                         const QString& startPath) = 0;
};

// The desktop's own save dialog (the portal's under Flatpak).
class DesktopTableFilePicker : public TableFilePicker {
public:
    std::optional<TableFileAnswer> pickTableFile(QWidget* parent,
                                                 const QString& startPath) override;
};

// The dialog's file-type filters, CSV first.
QStringList TableFileFilters();

// The file to write and its format: the format the name's suffix asks for, else the chosen
// filter's, whose suffix is then added to the name.
struct TableFileTarget {
    QString path;
    RowFormat format = RowFormat::Csv;
};
TableFileTarget TableFileTargetOf(const TableFileAnswer& answer);
