#pragma once

#include "RowFormat.h"
#include "common/FoundFile.h"
#include "platform/FileCalls.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Rows written to a file for other programs, in the very bytes quendal-scan writes for the same
// rows: its header line, then one line per row. Only the formats a spreadsheet or a script
// reads are offered (TSV, CSV, JSON lines).

using RowSource = std::function<FoundFile(int)>;

// The format a file name asks for by its suffix (.tsv, .csv, .json, any letter case).
std::optional<RowFormat> TableFormatOfName(const QString& fileName);
// The suffix of a format, without the dot.
QString TableFormatSuffix(RowFormat format);

// The whole file: the header line, then rows 0 to rowCount - 1 in that order.
QByteArray TableFileBytes(RowFormat format, int rowCount, const RowSource& rowAt);

// Writes the file in one step: a new file beside it, renamed over it once complete, so that a
// failure never leaves part of a table nor harms a file that was there. False on failure, with
// 'cannot write "PATH": REASON' in problem.
bool WriteTableFile(FileCalls& calls, const QString& path, RowFormat format, int rowCount,
                    const RowSource& rowAt, QString& problem);
