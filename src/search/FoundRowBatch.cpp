#include "FoundRowBatch.h"

#include <QScopeGuard>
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
    if (m_rows.size() >= m_limits.maxRows)
        handOver();
}

void FoundRowBatch::handOver() {
    m_lastHandOverMs = m_clock();
    if (m_rows.empty())
        return;
    {
        // The rows are gone once handed over, also when the sink fails while taking them: a
        // batch is never handed over twice. The room they had stays for the next batch (unless
        // the sink kept the vector itself), so that a long search does not allocate every batch
        // afresh.
        const auto handedOver = qScopeGuard([this] { m_rows.clear(); });
        m_sink.found(std::move(m_rows));
    }
    if (m_rows.capacity() == 0)
        m_rows.reserve(std::min<std::size_t>(m_limits.maxRows, kFirstRoom));
}

void FoundRowBatch::handOverIfDue(qint64 now) {
    if (!m_rows.empty() && now - m_lastHandOverMs >= m_limits.intervalMs)
        handOver();
}
