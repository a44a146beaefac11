/*
 * Writes one tab-separated line per file, with its path and five header fields, through
 * RunPerFileCommand. The file is read as a gedzip archive or as plain GEDCOM, chosen by its name.
 */
#include "HeaderCommand.h"

#include "PerFileCommand.h"
#include "gedcom/HeaderAnalyzer.h"
#include "gedzip/GedzipHeader.h"
#include "rows/TextEscaping.h"

int RunHeaderCommand(const QStringList& files, CliStream& out, CliStream& err) {
    // Read once and captured, so every field of every line is escaped with the same terminal
    // setting.
    const bool terminal = out.isTerminal();
    return RunPerFileCommand(files, out, err, "open", [terminal](const QString& path) {
        HeaderInfo info;
        if (IsGedzipName(path)) {
            GedzipArchive archive = OpenGedzip(path);
            info = AnalyzeGedzipHeader(archive);
        } else {
            info = AnalyzeGedcomHeader(path);
        }
        const QStringList fields = {path, info.Type, info.BOM, info.Program, info.Dest, info.Char};
        QString line;
        for (qsizetype i = 0; i < fields.size(); ++i) {
            if (i > 0)
                line += QLatin1Char('\t');
            line += EscapeTsvField(fields[i], terminal);
        }
        line += QLatin1Char('\n');
        return line.toUtf8();
    });
}
