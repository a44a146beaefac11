#include "SinkGate.h"

#include "RunState.h"

SearchCounts SinkGate::close() {
    std::lock_guard lock(m_mutex);
    m_sink = nullptr;
    return m_counts;
}

SearchSink* SinkGate::open() {
    if (m_sink)
        m_counts = CountsOf(m_state);
    return m_sink;
}

void SinkGate::begin() {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = open())
        sink->begin();
}

void SinkGate::found(std::vector<FoundFile>&& batch) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = open())
        sink->found(std::move(batch));
}

void SinkGate::progress(const QString& line) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = open())
        sink->progress(line);
}

void SinkGate::skipped(const QString& path, const QString& reason) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = open())
        sink->skipped(path, reason);
}

void SinkGate::finished(const QString& finalLine, const SearchCounts& counts) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = open())
        sink->finished(finalLine, counts);
}
