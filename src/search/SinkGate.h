#pragma once

#include "SearchSink.h"

#include <mutex>

// Passes a walk's calls on to the run's sink until the run lets go of the walk (close): from
// then on nothing reaches the sink, however long the walk still runs. Calls never overlap, and
// close waits for one under way.
class SinkGate : public SearchSink {
public:
    explicit SinkGate(SearchSink& sink) : m_sink(&sink) {}

    // No call passes after this returns.
    void close();

    void begin() override;
    void found(std::vector<FoundFile>&& batch) override;
    void progress(const QString& line) override;
    void skipped(const QString& path, const QString& reason) override;
    void finished(const QString& finalLine, const SearchCounts& counts) override;

private:
    std::mutex m_mutex;
    SearchSink* m_sink; // null once closed
};
