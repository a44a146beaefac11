#pragma once

#include "SearchSink.h"

#include <functional>

using SearchClock = std::function<qint64()>; // milliseconds on a steady clock

// How accepted rows are gathered before they go to the sink: a batch goes when it holds
// maxRows rows or when intervalMs have passed since the last one went, whichever comes first.
struct BatchLimits {
    std::size_t maxRows = 1024;
    qint64 intervalMs = 100;
};

// Gathers the accepted rows of a run and hands them to the sink in batches, in found order.
class FoundRowBatch {
public:
    FoundRowBatch(SearchSink& sink, const SearchClock& clock, BatchLimits limits);

    // Hands the batch over when it is full. Whether the interval has passed is the caller's to
    // ask (handOverIfDue), once per file examined: the walk reads the clock then anyway.
    void add(FoundFile&& row);
    // Hands over the rows held, if any (before a progress line, a skipped notice and the end).
    void handOver();
    // Hands over the rows held when the interval has passed by now (a clock reading).
    void handOverIfDue(qint64 now);

private:
    SearchSink& m_sink;
    const SearchClock& m_clock;
    BatchLimits m_limits;
    std::vector<FoundFile> m_rows;
    qint64 m_lastHandOverMs = 0;
};
