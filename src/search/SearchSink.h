#pragma once

#include "common/FoundFile.h"

#include <QString>
#include <vector>

// The counts a run ended with, for whoever shows its end.
struct SearchCounts {
    qint32 files = 0;      // candidate files met
    qint32 folders = 0;    // folders entered
    qint32 found = -1;     // files the content test accepted; -1 without containing text
    qint32 unreadable = 0; // folders and files that could not be opened or read
    bool stopped = false;  // the run was asked to stop
};

// Where a search run reports to (the window, the command line, a test). The run never waits
// for the receiver to show anything: each call hands data over and returns. Calls come from the
// run's thread, in this order: begin, then found, progress and skipped as they happen, then
// finished once, also when the run was stopped or something failed.
class SearchSink {
public:
    virtual ~SearchSink() = default;

    // Before the walk: whatever showed an earlier run can go.
    virtual void begin() = 0;
    // Accepted files in found order; each batch continues the one before.
    virtual void found(std::vector<FoundFile>&& batch) = 0;
    // A progress line, at most one per 250 ms; every row found before it has been handed over.
    virtual void progress(const QString& line) = 0;
    // A folder or file that could not be opened or read and was passed over: its full path and
    // the system's reason. The run counts it for the final line as well.
    virtual void skipped(const QString& path, const QString& reason) = 0;
    // The final status line and the counts it was made from; the last call of a run.
    virtual void finished(const QString& finalLine, const SearchCounts& counts) = 0;
};
