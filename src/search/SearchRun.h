#pragma once

#include "FolderWalk.h"
#include "RunState.h"
#include "SearchSink.h"

#include <memory>

// A search run: begins, walks the look-in folder handing rows, progress and skipped entries to
// the sink, and ends with the final status line. Stops early when asked.
//
// The walk runs on a thread of its own, which execute waits for. A read can wait in the kernel
// for ever (a FIFO's writer, a network or FUSE mount that never answers); so once a stop has been
// asked, execute waits for the walk a short while only, then lets go of it: nothing of the walk
// reaches the sink any more, the run ends with the counts as they stand, and the walk's thread
// ends by itself whenever its read returns.
class SearchRun {
public:
    SearchRun(const SearchCriteria& criteria, SearchSink& sink, FolderWalk::Clock clock = {});

    // How rows are gathered into batches; set before execute.
    void setBatchLimits(BatchLimits limits) { m_batchLimits = limits; }
    // How the starts of files are read (automatic unless set); set before execute.
    void setIoBackEnd(IoBackEnd backEnd) { m_ioBackEnd = backEnd; }
    // The back end the last execute used (the automatic choice resolved).
    IoBackEnd ioBackEndUsed() const { return m_ioBackEndUsed; }
    // Called on the walk's thread; what they capture must outlive a walk let go of.
    void setWalkHooks(WalkHooks hooks) { m_hooks = std::move(hooks); }

    // Runs the search on the calling thread's behalf: begin and finished are called on this
    // thread, the rest on the walk's, never overlapping. Returns at most about half a second
    // after a stop was asked, whatever the walk is waiting on.
    void execute();
    // May be called from any thread, and from a signal handler (it only sets a flag).
    void requestStop() { m_state->stopRequested.store(true, std::memory_order_relaxed); }

    // The counts the last execute ended with.
    const SearchCounts& counts() const { return m_counts; }
    // The last execute let go of its walk, which was still running then.
    bool walkLetGo() const { return m_walkLetGo; }
    std::atomic<bool>& stopFlag() { return m_state->stopRequested; }

private:
    // Shared with the walk's thread, which may outlive the run.
    std::shared_ptr<RunState> m_state = std::make_shared<RunState>();
    SearchSink& m_sink;
    FolderWalk::Clock m_clock;
    BatchLimits m_batchLimits;
    IoBackEnd m_ioBackEnd = IoBackEnd::Auto;
    IoBackEnd m_ioBackEndUsed = IoBackEnd::Auto;
    WalkHooks m_hooks;
    SearchCounts m_counts;
    bool m_walkLetGo = false;
};

// How many walks let go of (SearchRun::walkLetGo) still run. A process that ends while one does
// must end without running its static destructors (std::_Exit after flushing what it wrote):
// the walk may still be using what they destroy.
std::atomic<int>& RunningWalksLetGo();
