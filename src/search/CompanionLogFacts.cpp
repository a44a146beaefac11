/*
 * A table that one thread fills cell by cell and others read without locks: each cell's filled
 * flag is stored with release after its fields and loaded with acquire, so whoever sees it set
 * also sees the fields.
 */
#include "CompanionLogFacts.h"

#include "ContentMatch.h"

void CompanionLogFacts::reset(std::size_t cells) {
    if (cells > m_capacity) {
        m_cells.reset(new Cell[cells]);
        m_capacity = cells;
    } else {
        // A reused array only has the cells of this pass cleared.
        for (std::size_t c = 0; c < cells; ++c)
            m_cells[c].filled.store(false, std::memory_order_relaxed);
    }
    m_size = cells;
}

void CompanionLogFacts::leave(std::int32_t cell, const StartRead& start) {
    if (cell < 0 || std::size_t(cell) >= m_size)
        return;
    const std::optional<bool> torvexLog = StartTellsTorvexLog(start);
    if (!torvexLog)
        return;
    Cell& c = m_cells[cell];
    c.log.torvexLog = *torvexLog;
    c.log.date = DateTimeValueFromEpochMs(start.lastWriteMs);
    c.filled.store(true, std::memory_order_release);
}

std::optional<CompanionLogFacts::Log> CompanionLogFacts::known(std::int32_t cell) const {
    if (cell < 0 || std::size_t(cell) >= m_size ||
        !m_cells[cell].filled.load(std::memory_order_acquire))
        return std::nullopt;
    return m_cells[cell].log;
}
