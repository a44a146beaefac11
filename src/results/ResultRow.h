#pragma once

#include "RawNumbers.h"
#include "common/FoundFile.h"

#include <QString>
#include <QtGlobal>
#include <optional>

// One row as a search hands it to the table: its texts and the numbers behind its raw cells.
// The raw cells' texts are not kept: they are made from the numbers when asked, and the
// numbers are the values those texts read back as (ReadBackValue).
struct ResultRow {
    QString Name;
    QString Path;
    std::optional<QString> Size; // none when it is SizeKBText(SizeRaw), which is made when asked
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
};

// The row of a found file; the search may make it on its own thread.
ResultRow RowFromFoundFile(const FoundFile& file);
// The same, taking the file's texts over instead of copying them; dates reads the raw dates
// back (one memo per thread that makes rows).
ResultRow RowFromFoundFile(FoundFile&& file, ReadBackMemo& dates);
