#pragma once

#include "FolderWalk.h"
#include "RunState.h"
#include "SearchSink.h"

// The body of a search run's worker: begins, walks the look-in folder handing rows, progress and
// skipped entries to the sink, and ends with the final status line. Stops early when asked.
class SearchRun {
public:
    SearchRun(const SearchCriteria& criteria, SearchSink& sink, FolderWalk::Clock clock = {});

    // How rows are gathered into batches; set before execute.
    void setBatchLimits(BatchLimits limits) { m_batchLimits = limits; }
    // How the starts of files are read (automatic unless set); set before execute.
    void setIoBackEnd(IoBackEnd backEnd) { m_ioBackEnd = backEnd; }
    // The back end the last execute used (the automatic choice resolved).
    IoBackEnd ioBackEndUsed() const { return m_ioBackEndUsed; }
    void setWalkHooks(WalkHooks hooks) { m_hooks = std::move(hooks); }

    void execute();
    // May be called from any thread.
    void requestStop() { m_state.stopRequested.store(true, std::memory_order_relaxed); }

    const RunState& state() const { return m_state; }
    std::atomic<bool>& stopFlag() { return m_state.stopRequested; }

private:
    RunState m_state;
    SearchSink& m_sink;
    FolderWalk::Clock m_clock;
    BatchLimits m_batchLimits;
    IoBackEnd m_ioBackEnd = IoBackEnd::Auto;
    IoBackEnd m_ioBackEndUsed = IoBackEnd::Auto;
    WalkHooks m_hooks;
};

// The counts the final line of a run is made from.
SearchCounts CountsOf(const RunState& state);
