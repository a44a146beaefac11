#include "SearchRun.h"

#include "SinkGate.h"
#include "StartReaderChoice.h"

#include <QElapsedTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {
FolderWalk::Clock SteadyClock() {
    QElapsedTimer timer;
    timer.start();
    return [timer] { return timer.elapsed(); };
}

// How often the waiting run looks at the stop flag (a signal handler cannot wake it), and how
// long it then still waits for the walk to wind down by itself: a stop shows within 0.6 s.
constexpr std::chrono::milliseconds kStopLookInterval{50};
constexpr std::chrono::milliseconds kWindDown{500};

// One walk and everything it uses, kept alive by its thread for as long as that runs.
struct WalkJob {
    WalkJob(std::shared_ptr<RunState> state, SearchSink& sink, FolderWalk::Clock clock,
            BatchLimits limits, IoBackEnd backEnd, WalkHooks hooks)
        : state(std::move(state)), gate(sink), clock(std::move(clock)), limits(limits),
          reader(MakeStartReader(backEnd)), hooks(std::move(hooks)) {}

    void run() {
        FoundRowBatch rows(gate, clock, limits);
        try {
            FolderWalk walk(*state, gate, rows, clock, *reader, hooks);
            walk.walk(state->criteria.LookIn);
        } catch (const std::exception& error) {
            // The walk keeps its failures to itself; whatever still escapes is counted and
            // told, and the end steps run all the same.
            ++state->unreadableCounter;
            rows.handOver();
            gate.skipped(state->currentFolder + state->currentFileName,
                         QString::fromLocal8Bit(error.what()));
        }
        rows.handOver();
        std::lock_guard lock(mutex);
        done = true;
        ended.notify_all();
    }

    // The run lets go of the walk, unless it has ended meanwhile (then false).
    bool letGo() {
        std::lock_guard lock(mutex);
        if (done)
            return false;
        let = true;
        RunningWalksLetGo().fetch_add(1);
        return true;
    }
    bool wasLetGo() {
        std::lock_guard lock(mutex);
        return let;
    }

    // Waits for the walk's end; false when a stop was asked and the walk did not end soon
    // after it.
    bool waitForEnd() {
        std::unique_lock lock(mutex);
        while (!state->stopRequested.load(std::memory_order_relaxed))
            if (ended.wait_for(lock, kStopLookInterval, [this] { return done; }))
                return true;
        return ended.wait_for(lock, kWindDown, [this] { return done; });
    }

    const std::shared_ptr<RunState> state;
    SinkGate gate;
    const FolderWalk::Clock clock;
    const BatchLimits limits;
    const std::unique_ptr<StartReader> reader;
    const WalkHooks hooks;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool let = false; // let go of by the run
};

// The body of a walk's thread: the walk, and everything it used gone, before a walk let go of
// counts as ended.
void RunWalk(std::shared_ptr<WalkJob> job) {
    job->run();
    const bool letGo = job->wasLetGo();
    job.reset();
    if (letGo)
        RunningWalksLetGo().fetch_sub(1);
}
} // namespace

std::atomic<int>& RunningWalksLetGo() {
    // A fact about the process, as its threads are: counted so that it need not end while one
    // of them still runs through its static data.
    static std::atomic<int> count{0};
    return count;
}

SearchRun::SearchRun(const SearchCriteria& criteria, SearchSink& sink, FolderWalk::Clock clock)
    : m_sink(sink), m_clock(clock ? std::move(clock) : SteadyClock()) {
    m_state->criteria = criteria;
}

void SearchRun::execute() {
    if (m_state.use_count() > 1) {
        // The walk of an earlier execute was let go of and may still run: this one starts
        // afresh, with the stop already asked carried over.
        auto fresh = std::make_shared<RunState>();
        fresh->criteria = m_state->criteria;
        fresh->stopRequested.store(m_state->stopRequested.load());
        m_state = std::move(fresh);
    }
    RunState& state = *m_state;
    state.folderCounter = 0;
    state.fileCounter = 0;
    state.unreadableCounter = 0;
    state.foundCounter = state.criteria.ContainingText.isEmpty() ? -1 : 0;
    m_sink.begin();
    state.lastProgressMs = m_clock();
    auto job =
        std::make_shared<WalkJob>(m_state, m_sink, m_clock, m_batchLimits, m_ioBackEnd, m_hooks);
    m_ioBackEndUsed = job->reader->backEnd();
    std::thread walker(RunWalk, job);
    m_walkLetGo = !job->waitForEnd() && job->letGo();
    if (m_walkLetGo) {
        job->gate.close();
        walker.detach();
    } else {
        walker.join();
    }
    m_counts = CountsOf(state);
    m_sink.finished(FinalStatusLine(m_counts), m_counts);
}
