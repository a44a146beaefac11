#pragma once

#include "SearchSink.h"
#include "common/FoundFile.h"
#include "common/SearchCriteria.h"

#include <QString>
#include <atomic>

// Everything one search run keeps. Only the walk's thread writes it; others get copies through
// the sink. The stop request and the counts are what other threads touch.
struct RunState {
    SearchCriteria criteria;
    // Atomic because a run that lets go of its walk (SearchRun) ends with them while the walk
    // may still count; only the walk's thread changes them.
    std::atomic<qint32> fileCounter = 0;       // candidate files met
    std::atomic<qint32> folderCounter = 0;     // folders entered, the look-in folder included
    std::atomic<qint32> foundCounter = -1;     // -1 for a run without containing text
    std::atomic<qint32> unreadableCounter = 0; // folders and files that failed to open or read
    qint64 lastProgressMs = 0;
    QString currentFolder;
    QString currentFileName;
    FoundFile currentRow;
    std::atomic<bool> stopRequested{false};
};

// The status-line texts of a run. The final line ends by telling how many folders or files
// could not be read, when there were any.
QString ProgressLine(const RunState& state);
QString FinalStatusLine(const RunState& state);
QString FinalStatusLine(const SearchCounts& counts);
// The counts the final line of a run is made from.
SearchCounts CountsOf(const RunState& state);
