#pragma once

#include "StartReaders.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

// Worker threads read (and prepare) runs of a pass's files ahead of the walk, into a ring of
// slots, while the walk examines the files before them. The walk takes the files in order; a run
// that no worker has taken on yet when the walk comes to it is read by the walk itself rather
// than waited for, so the walk never idles while a worker sleeps. A worker blocked on a slow
// device does not hold the others up: each has a run of its own, so a cold cache sees several
// reads at once.
class ReadAheadStartReader : public StartReader {
public:
    // workers threads; runSize files per run; at most runsAhead runs read ahead of the walk.
    explicit ReadAheadStartReader(std::size_t workers = 8, std::size_t runSize = 16,
                                  std::size_t runsAhead = 8);
    ~ReadAheadStartReader() override;
    ReadAheadStartReader(const ReadAheadStartReader&) = delete;
    ReadAheadStartReader& operator=(const ReadAheadStartReader&) = delete;

    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer) override;
    PreparedStart& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return IoBackEnd::Threads; }

private:
    enum RunState : std::uint8_t { Free, Reading, Done };

    void work();
    // Reads and prepares run number run into its slots.
    void readRun(std::size_t run, RecentHeaderTexts& recent);
    // The walk moves on to run: runs before it are done with, run is read or waited for.
    void enterRun(std::size_t run);
    // A run a worker may take on now; under m_mutex.
    bool claimable() const;
    PreparedStart& slot(std::size_t k) {
        return m_slots[(k / m_runSize) % m_runsAhead * m_runSize + k % m_runSize];
    }

    const std::size_t m_runSize;
    const std::size_t m_runsAhead;
    // Run r's files go into block r % m_runsAhead; a worker reads run r only once the walk has
    // left run r - m_runsAhead, so a block is never read into while the walk looks at it.
    std::unique_ptr<PreparedStart[]> m_slots;
    RecentHeaderTexts m_walkRecent; // of the runs the walk reads itself
    std::vector<std::thread> m_threads;

    // The pass; set by begin() while no worker reads, constant until end().
    const DirectoryListing* m_listing = nullptr;
    const FolderEntries* m_entries = nullptr;
    const StartPreparer* m_preparer = nullptr;
    std::vector<FileToOpen> m_files;
    std::size_t m_runCount = 0;
    // Per run: Free, then Reading by whoever took it on (a worker or the walk), then Done.
    std::unique_ptr<std::atomic<std::uint8_t>[]> m_runs;
    std::size_t m_runCapacity = 0;

    std::mutex m_mutex;
    std::condition_variable m_workReady; // workers wait here for a run to read
    std::condition_variable m_allIdle;   // end() waits here for the runs being read
    bool m_quit = false;                 // under m_mutex
    bool m_open = false;                 // the pass takes workers on; under m_mutex
    std::size_t m_nextRun = 0;           // the next run a worker takes on; under m_mutex
    std::size_t m_heldRun = 0;           // the run the walk is in; under m_mutex
    std::size_t m_reading = 0;           // workers reading a run; under m_mutex
    std::size_t m_waiting = 0;           // workers waiting for a run; under m_mutex
};
