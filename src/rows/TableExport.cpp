#include "TableExport.h"

#include "platform/SettingsFile.h"

std::optional<RowFormat> TableFormatOfName(const QString& fileName) {
    for (const RowFormat format : {RowFormat::Tsv, RowFormat::Csv, RowFormat::Json}) {
        if (fileName.endsWith(QLatin1Char('.') + TableFormatSuffix(format), Qt::CaseInsensitive))
            return format;
    }
    return std::nullopt;
}

QString TableFormatSuffix(RowFormat format) {
    switch (format) {
    case RowFormat::Tsv:
        return QStringLiteral("tsv");
    case RowFormat::Csv:
        return QStringLiteral("csv");
    case RowFormat::Json:
        return QStringLiteral("json");
    case RowFormat::NulSeparatedPaths:
        break;
    }
    return {};
}

QByteArray TableFileBytes(RowFormat format, int rowCount, const RowSource& rowAt) {
    QByteArray bytes = RowFormatHeader(format);
    for (int row = 0; row < rowCount; ++row)
        bytes += FormatRow(rowAt(row), format, false);
    return bytes;
}

bool WriteTableFile(FileCalls& calls, const QString& path, RowFormat format, int rowCount,
                    const RowSource& rowAt, QString& problem) {
    // The settings file's replacement is exactly the one-step write a table file needs.
    // A table is the user's document, made as other programs make theirs.
    return ReplaceSettingsFile(calls, path, TableFileBytes(format, rowCount, rowAt), problem, 0666);
}
