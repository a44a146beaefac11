#include "SearchRun.h"

#include "StartReaderChoice.h"
#include "common/TextHelpers.h"

#include <QElapsedTimer>
#include <QStringList>

namespace {
FolderWalk::Clock SteadyClock() {
    QElapsedTimer timer;
    timer.start();
    return [timer] { return timer.elapsed(); };
}
} // namespace

SearchRun::SearchRun(const SearchCriteria& criteria, SearchSink& sink, FolderWalk::Clock clock)
    : m_sink(sink), m_clock(clock ? std::move(clock) : SteadyClock()) {
    m_state.criteria = criteria;
}

void SearchRun::execute() {
    m_state.folderCounter = 0;
    m_state.fileCounter = 0;
    m_state.unreadableCounter = 0;
    m_state.foundCounter = m_state.criteria.ContainingText.isEmpty() ? -1 : 0;
    m_sink.begin();
    m_state.lastProgressMs = m_clock();
    FoundRowBatch rows(m_sink, m_clock, m_batchLimits);
    const std::unique_ptr<StartReader> reader = MakeStartReader(m_ioBackEnd);
    m_ioBackEndUsed = reader->backEnd();
    try {
        FolderWalk walk(m_state, m_sink, rows, m_clock, *reader, m_hooks);
        walk.walk(m_state.criteria.LookIn);
    } catch (const std::exception& error) {
        // The walk keeps its failures to itself; whatever still escapes is counted and told,
        // and the end steps run all the same.
        ++m_state.unreadableCounter;
        rows.handOver();
        m_sink.skipped(m_state.currentFolder + m_state.currentFileName,
                       QString::fromLocal8Bit(error.what()));
    }
    rows.handOver();
    m_sink.finished(FinalStatusLine(m_state), CountsOf(m_state));
}

SearchCounts CountsOf(const RunState& state) {
    SearchCounts counts;
    counts.files = state.fileCounter;
    counts.folders = state.folderCounter;
    counts.found = state.foundCounter;
    counts.unreadable = state.unreadableCounter;
    counts.stopped = state.stopRequested.load(std::memory_order_relaxed);
    return counts;
}
