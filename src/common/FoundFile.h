#pragma once

#include "SizeText.h"

#include <QString>
#include <QtGlobal>

// One accepted file: one row of the result table, fields in column order. The same row goes
// from the walk to the table, the export and quendal-scan's output.
struct FoundFile {
    QString Name;
    QString Path; // folder, ending with the separator
    // Null while it is SizeKBText(SizeRaw), which is then made only where it is shown or
    // written (SizeText); else the text a table cell was set to.
    QString Size;
    qint64 SizeRaw = 0;
    QString DateModified;
    double DateModifiedRaw = 0;
    QString LogFileDate;
    double LogFileDateRaw = 0;
    QString Type;
    QString Program;
    QString Dest;
    QString Char;
    QString BOM;

    QString FullName() const { return Path + Name; }
    QString SizeText() const { return Size.isNull() ? SizeKBText(SizeRaw) : Size; }
};
