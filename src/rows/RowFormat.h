#pragma once

#include "common/FoundFile.h"

#include <QByteArray>
#include <QString>

// Tsv: a header line, then tab-separated rows, escaped by EscapeTsvField (names not UTF-8 read
// back byte for byte). Csv: RFC 4180 rows with two more columns, NameBytes and PathBytes: empty,
// or the base64 of the exact bytes when Name or Path is not UTF-8 (the text columns then show
// U+FFFD for such bytes). Json: one object per line with the thirteen fields, the raw numbers
// as numbers, DateModifiedISO and LogFileDateISO, and NameBytes/PathBytes (base64) only when
// lossy; the raw dates carry the 15 significant digits of their TSV text. NulSeparatedPaths: each
// full name as its bytes, ended by NUL, as find -print0 writes. On a terminal no control character
// and no stray byte is written raw in any format.
enum class RowFormat { Tsv, Csv, Json, NulSeparatedPaths };

// The header line of a format, with its line end; empty for JSON and NUL-separated paths.
QByteArray RowFormatHeader(RowFormat format);
// One row with its line end (or NUL).
QByteArray FormatRow(const FoundFile& row, RowFormat format, bool terminal);

// Appends rows one after another to one buffer, each exactly as FormatRow makes it. Keeps the
// raw date texts it made last, which neighbouring rows mostly share.
class RowWriter {
public:
    RowWriter(RowFormat format, bool terminal) : m_format(format), m_terminal(terminal) {}
    void append(QByteArray& out, const FoundFile& row);

private:
    struct NumberText {
        double value = 0;
        QByteArray text;
    };
    void appendTsv(QByteArray& out, const FoundFile& row);
    // value's text as QString::number(value, 'g', 15) makes it, remade only when value changed.
    static const QByteArray& rawDateText(NumberText& last, double value);

    RowFormat m_format;
    bool m_terminal;
    NumberText m_dateModifiedRaw;
    NumberText m_logFileDateRaw;
};

// A date-time value as ISO 8601 local time with its UTC offset, e.g. 2024-05-01T13:02:04+02:00
// (milliseconds only when there are any); a null text for 0, which stands for no date.
QString IsoDateTimeText(double value);
