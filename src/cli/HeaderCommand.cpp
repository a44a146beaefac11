#include "HeaderCommand.h"

#include "ExitStatus.h"
#include "FileErrors.h"
#include "GedzipHeader.h"
#include "HeaderAnalyzer.h"
#include "TextEscaping.h"

int RunHeaderCommand(const QStringList& files, CliStream& out, CliStream& err) {
    int status = ExitStatus::Completed;
    const bool terminal = out.isTerminal();
    for (const QString& path : files) {
        try {
            HeaderInfo info;
            if (IsGedzipName(path)) {
                GedzipArchive archive = OpenGedzip(path);
                info = AnalyzeGedzipHeader(archive);
            } else {
                info = AnalyzeGedcomHeader(path);
            }
            const QStringList fields = {path,         info.Type, info.BOM,
                                        info.Program, info.Dest, info.Char};
            QString line;
            for (qsizetype i = 0; i < fields.size(); ++i) {
                if (i > 0)
                    line += QLatin1Char('\t');
                line += EscapeTsvField(fields[i], terminal);
            }
            line += QLatin1Char('\n');
            out.write(line.toUtf8());
        } catch (const FileAccessError& error) {
            out.flush();
            err << "quendal-scan: cannot open " << path << ": " << error.reason() << '\n';
            err.flush();
            status = ExitStatus::Failed;
        }
        if (out.failed())
            break;
    }
    if (!out.flush()) {
        err << "quendal-scan: cannot write the results: " << out.errorString() << '\n';
        err.flush();
        return ExitStatus::Failed;
    }
    return status;
}
