#include "ResultRow.h"

#include "RawNumbers.h"
#include "SizeText.h"

ResultRow RowFromFoundFile(const FoundFile& f) {
    ResultRow row;
    row.Name = f.Name;
    row.Path = f.Path;
    if (f.Size != SizeKBText(f.SizeRaw))
        row.Size = f.Size;
    row.SizeRaw = f.SizeRaw;
    row.DateModified = f.DateModified;
    row.DateModifiedRaw = ReadBackValue(f.DateModifiedRaw);
    row.LogFileDate = f.LogFileDate;
    row.LogFileDateRaw = ReadBackValue(f.LogFileDateRaw);
    row.Type = f.Type;
    row.Program = f.Program;
    row.Dest = f.Dest;
    row.Char = f.Char;
    row.BOM = f.BOM;
    return row;
}
