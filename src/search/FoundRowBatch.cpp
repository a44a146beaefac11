#include "FoundRowBatch.h"

#include <algorithm>

namespace {
constexpr std::size_t kFirstRoom = 64;
}

FoundRowBatch::FoundRowBatch(SearchSink& sink, const SearchClock& clock, BatchLimits limits)
    : m_sink(sink), m_clock(clock), m_limits(limits), m_lastHandOverMs(clock()) {
    if (m_limits.maxRows == 0)
        m_limits.maxRows = 1;
    m_rows.reserve(std::min<std::size_t>(m_limits.maxRows, kFirstRoom));
}

void FoundRowBatch::add(FoundFile&& row) {
    m_rows.push_back(std::move(row));
    if (m_rows.size() >= m_limits.maxRows || m_clock() - m_lastHandOverMs >= m_limits.intervalMs)
        handOver();
}

void FoundRowBatch::handOver() {
    m_lastHandOverMs = m_clock();
    if (m_rows.empty())
        return;
    std::vector<FoundFile> batch;
    batch.swap(m_rows);
    // The next batch starts with room for a small one, not from nothing.
    m_rows.reserve(std::min<std::size_t>(m_limits.maxRows, kFirstRoom));
    m_sink.found(std::move(batch));
}

void FoundRowBatch::handOverIfDue(qint64 now) {
    if (!m_rows.empty() && now - m_lastHandOverMs >= m_limits.intervalMs)
        handOver();
}
