#pragma once

#include "common/DateTimeValue.h"
#include "platform/StartRead.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

// What one pass's reads told of the files that are companion logs of other files of the same
// pass, so that a log read for its own sake is not opened a second time for the file it belongs
// to. A cell is filled by whichever thread read the log and may be asked by any other: one that
// is not filled yet sends the asker to read the log itself, as without the table.
class CompanionLogFacts {
public:
    // A companion log as its start told it.
    struct Log {
        bool torvexLog = false; // it begins as a Torvex log
        DateTimeValue date = 0; // its last write
    };

    // Empties the table, with room for cells 0 to cells - 1. No other thread may use it meanwhile.
    void reset(std::size_t cells);
    // Leaves what the log's start tells in cell, unless that start does not tell (not opened,
    // not a regular file, read short).
    void leave(std::int32_t cell, const StartRead& start);
    // What was left in cell, if anything yet.
    std::optional<Log> known(std::int32_t cell) const;

private:
    struct Cell {
        std::atomic<bool> filled{false};
        Log log;
    };
    std::unique_ptr<Cell[]> m_cells;
    std::size_t m_capacity = 0;
    std::size_t m_size = 0; // the cells of the pass
};
