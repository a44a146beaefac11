#pragma once

#include "DateTimeValue.h"
#include "DirectoryListing.h"
#include "FoundRowBatch.h"
#include "RunState.h"
#include "SearchSink.h"
#include "TypeMasks.h"

#include <functional>

// Walks a folder tree depth first for one search run, filling the run state and handing
// accepted files to the sink in batches. Runs on the search worker.
class FolderWalk {
public:
    using Clock = SearchClock;

    FolderWalk(RunState& state, SearchSink& sink, FoundRowBatch& rows, const Clock& clock);

    // folder ends with the path separator; no failure passes out of it: each folder or file
    // that cannot be opened or read is counted in the run state and reported as skipped.
    void walk(const QString& folder);
    // A subfolder of the folder that parent lists, opened relative to that listing.
    void walk(const QString& folder, const DirectoryListing* parent, const QString& name);
    // Hands over the progress line when more than 250 ms have passed since the last one.
    void progressReport();

private:
    void examine(const QString& folder, const DirectoryListing& listing, ListingEntry& entry);
    // Counts a folder or file that could not be opened or read, and reports it.
    void noteUnreadable(const QString& path, const QString& reason);
    bool stopped() const { return m_state.stopRequested.load(std::memory_order_relaxed); }

    RunState& m_state;
    SearchSink& m_sink;
    FoundRowBatch& m_rows;
    const Clock& m_clock;
    TypeMasks m_masks;
    DateTimeTextFormatter m_dateTimeText;
};

// The path separator of the platform.
QChar PathSeparator();

// The look-in text with its final separator: appended unless the text already ends with one
// (or, where paths have drive letters, with a drive colon).
QString WithFinalSeparator(const QString& lookIn);
