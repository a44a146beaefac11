/*
 * Forwards each SearchSink call while holding one mutex, reading m_sink inside the lock, so a call
 * sees either the live sink or null.
 */
#include "SinkGate.h"

void SinkGate::close() {
    std::lock_guard lock(m_mutex);
    // Taking the lock first means the sink is dropped only between forwarded calls.
    m_sink = nullptr;
}

void SinkGate::begin() {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = m_sink)
        sink->begin();
}

void SinkGate::found(std::vector<FoundFile>&& batch) {
    std::lock_guard lock(m_mutex);
    // When closed, batch is not moved from and stays in the caller's vector.
    if (SearchSink* sink = m_sink)
        sink->found(std::move(batch));
}

void SinkGate::progress(const QString& line) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = m_sink)
        sink->progress(line);
}

void SinkGate::skipped(const QString& path, const QString& reason) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = m_sink)
        sink->skipped(path, reason);
}

void SinkGate::finished(const QString& finalLine, const SearchCounts& counts) {
    std::lock_guard lock(m_mutex);
    if (SearchSink* sink = m_sink)
        sink->finished(finalLine, counts);
}
