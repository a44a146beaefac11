#include "HeaderStartPreparer.h"

#include "ContentMatch.h"
#include "NameExtension.h"
#include "gedcom/HeaderAnalyzer.h"

void HeaderStartPreparer::prepare(const DirectoryListing& listing, const FolderEntries& entries,
                                  const StartFile& file, FileStart& out, RecentHeaderTexts& recent,
                                  const CompanionLogFacts& logs, int folderHandle) const {
    const StartRead& start = out.read;
    const NameExtension extension = file.extension;
    if (start.openError != 0 || start.statusSkipped || !start.regular ||
        extension == NameExtension::Gdz)
        return;
    try {
        const QByteArrayView window(start.bytes.data(), start.got);
        const bool dotGed = extension == NameExtension::Ged;
        if (WindowHoldsNoHeader(window, dotGed))
            out.info = HeaderInfo();
        else
            out.info =
                AnalyzeGedcomHeaderWindow(window, dotGed ? QStringLiteral(".GED") : QString());
        recent.share(out.info);
        out.analyzed = true;
        // No row (another extension), or a row whose type the walk must still find out (an
        // Organize file).
        if (out.info.Type == NothingFoundType() && extension != NameExtension::Ged)
            return;
        out.name = entries.nameText(file.entry);
        if (!m_logDates)
            return;
        // The listing's index by name was made before the pass began.
        const std::optional<std::size_t> logEntry = entries.companionLogEntry(file.entry);
        out.logTaken = true;
        if (logEntry) {
            const EntryKind logKind = entries.kind(*logEntry);
            if (const std::optional<CompanionLogFacts::Log> log = logs.known(file.companionLog)) {
                if (log->torvexLog)
                    out.logDate = log->date;
                return;
            }
            if (file.companionLog >= 0) {
                // The pass reads the log later, most often before the walk gets here.
                out.logTaken = false;
                out.logs = &logs;
                out.companionLog = file.companionLog;
                return;
            }
            if (folderHandle >= 0) {
                // The listing's descriptors are not this thread's: a log the listing names a
                // plain file is read through the thread's own descriptor of the folder; whatever
                // that does not tell is left to the walk.
                out.logTaken = false;
                if (logKind == EntryKind::File) {
                    if (const auto read =
                            ReadCompanionLogAt(folderHandle, entries.nativeName(*logEntry))) {
                        out.logTaken = true;
                        if (read->torvexLog)
                            out.logDate = read->date;
                    }
                }
                return;
            }
            try {
                out.logDate = CompanionLogValue(listing, out.name, logKind == EntryKind::File);
            } catch (...) {
                out.logFailure = std::current_exception(); // the walk raises it in its turn
            }
        }
    } catch (...) {
        // Whatever went wrong here is met again when the walk does the same itself.
        out.analyzed = false;
        out.logTaken = false;
        out.logDate.reset();
        out.logFailure = nullptr;
        out.logs = nullptr;
    }
}
