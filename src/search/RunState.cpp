/*
 * Builds a run's status-line texts from one snapshot of its counters. CountsOf copies the atomic
 * counters and the stop flag into a SearchCounts, Counts turns those into a phrase, and
 * ProgressLine and FinalStatusLine wrap that phrase. Making the final line from a SearchCounts
 * lets a caller take the snapshot once and report the same numbers as the line.
 */
#include "RunState.h"

#include "common/TextHelpers.h"

namespace {
QString Counts(const SearchCounts& counts) {
    QString text;
    // A negative found (-1 for a run without containing text) drops the prefix; found 3 gives "3
    // out of " before the file and folder phrases.
    if (counts.found >= 0)
        text = QString::number(counts.found) + QStringLiteral(" out of ");
    return text + CountPhrase(counts.files, QStringLiteral("file")) + QStringLiteral(" found in ") +
           CountPhrase(counts.folders, QStringLiteral("folder"));
}
} // namespace

SearchCounts CountsOf(const RunState& state) {
    SearchCounts counts;
    counts.files = state.fileCounter;
    counts.folders = state.folderCounter;
    counts.found = state.foundCounter;
    counts.unreadable = state.unreadableCounter;
    counts.stopped = state.stopRequested.load(std::memory_order_relaxed);
    return counts;
}

QString ProgressLine(const RunState& state) {
    return QStringLiteral("Searching (") + Counts(CountsOf(state)) + QStringLiteral(") ... ") +
           state.currentFolder + state.currentFileName;
}

QString FinalStatusLine(const RunState& state) {
    return FinalStatusLine(CountsOf(state));
}

QString FinalStatusLine(const SearchCounts& counts) {
    const QString start =
        counts.stopped ? QStringLiteral("Search cancelled (") : QStringLiteral("Search ended (");
    QString line = start + Counts(counts) + QLatin1Char(')');
    // Exactly one gets singular wording; zero adds nothing.
    if (counts.unreadable == 1)
        line += QStringLiteral(" \u2014 1 folder or file could not be read");
    else if (counts.unreadable > 1)
        line +=
            QStringLiteral(" \u2014 %1 folders or files could not be read").arg(counts.unreadable);
    return line;
}
