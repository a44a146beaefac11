#include "HeaderStartPreparer.h"

#include "CompanionLog.h"
#include "NameExtension.h"
#include "gedcom/HeaderAnalyzer.h"

void HeaderStartPreparer::prepare(const DirectoryListing& listing, const FolderEntries& entries,
                                  const FileToOpen& file, PreparedStart& out,
                                  RecentHeaderTexts& recent) const {
    const StartRead& start = out.read;
    const NameExtension extension = file.extension;
    if (start.openError != 0 || !start.regular || start.onPseudoFileSystem ||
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
        out.logTaken = true;
        // The listing's index by name was made before the pass began.
        if (const std::optional<EntryKind> logKind = entries.companionLogKind(file.entry)) {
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
    }
}
