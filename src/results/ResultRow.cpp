/*
 * Turns a found file into the row the table takes, leaving out the size text when the size number
 * can make it again and reading the raw dates back through the given function.
 */
#include "ResultRow.h"

#include "RawNumbers.h"
#include "common/SizeText.h"

namespace {
// File is FoundFile& (texts moved out) or const FoundFile& (texts copied).
template <typename File, typename ReadBack> ResultRow MakeRow(File&& f, ReadBack readBack) {
    ResultRow row;
    // Size is checked before it is moved; when it is the text the KB form of SizeRaw gives, it
    // stays empty and is made when asked.
    if (!IsSizeKBText(f.Size, f.SizeRaw))
        row.Size = std::forward<File>(f).Size;
    // Each member is forwarded on its own, so only that text is moved; SizeRaw and the dates are
    // plain numbers and still readable after.
    row.Name = std::forward<File>(f).Name;
    row.Path = std::forward<File>(f).Path;
    row.SizeRaw = f.SizeRaw;
    row.DateModified = std::forward<File>(f).DateModified;
    row.DateModifiedRaw = readBack(f.DateModifiedRaw);
    row.LogFileDate = std::forward<File>(f).LogFileDate;
    row.LogFileDateRaw = readBack(f.LogFileDateRaw);
    row.Type = std::forward<File>(f).Type;
    row.Program = std::forward<File>(f).Program;
    row.Dest = std::forward<File>(f).Dest;
    row.Char = std::forward<File>(f).Char;
    row.BOM = std::forward<File>(f).BOM;
    return row;
}
} // namespace

ResultRow RowFromFoundFile(const FoundFile& f) {
    return MakeRow(f, ReadBackValue);
}

ResultRow RowFromFoundFile(FoundFile&& f, ReadBackMemo& dates) {
    // The memo is held by reference so its remembered dates carry over from one row to the next.
    return MakeRow(std::move(f), [&dates](double value) { return dates(value); });
}
