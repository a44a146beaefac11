#pragma once

#include "RunState.h"
#include "SearchSink.h"

#include <mutex>

// Passes a walk's calls on to the run's sink until the run lets go of the walk (close): from
// then on nothing reaches the sink, however long the walk still runs. Calls never overlap, and
// close waits for one under way. Each call passed on also notes the walk's counts, read on the
// walk's thread: the counts a run ends with when it let go of its walk.
class SinkGate : public SearchSink {
public:
    SinkGate(SearchSink& sink, const RunState& state) : m_sink(&sink), m_state(state) {}

    // No call passes after this returns; the counts as of the last one that did.
    SearchCounts close();

    void begin() override;
    void found(std::vector<FoundFile>&& batch) override;
    void progress(const QString& line) override;
    void skipped(const QString& path, const QString& reason) override;
    void finished(const QString& finalLine, const SearchCounts& counts) override;

private:
    // The sink to pass a call to (the gate's lock held), or null when closed.
    SearchSink* open();

    std::mutex m_mutex;
    SearchSink* m_sink; // null once closed
    const RunState& m_state;
    SearchCounts m_counts;
};
