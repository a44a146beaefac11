#pragma once

// The back ends behind MakeStartReader.

#include "StartReaders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Reads each start when it is taken.
class SequentialStartReader : public StartReader {
public:
    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<StartFile> files) override;
    const StartRead& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return IoBackEnd::Sequential; }

private:
    const DirectoryListing* m_listing = nullptr;
    const FolderEntries* m_entries = nullptr;
    std::vector<StartFile> m_files;
    StartRead m_read;
};

#ifndef Q_OS_WIN
// Reads the starts of a run of one folder's files, into out[0..count).
class StartRunReader {
public:
    virtual ~StartRunReader() = default;
    virtual void read(int folder, const FolderEntries& entries, const StartFile* files,
                      std::size_t count, StartRead* out) = 0;
};

// Plain system calls, one file after the other.
class CallRunReader : public StartRunReader {
public:
    void read(int folder, const FolderEntries& entries, const StartFile* files, std::size_t count,
              StartRead* out) override;
};

// Worker threads read runs of files ahead of the walk, into a ring of slots, while the walk
// examines the files before them. A worker takes a whole run at a time and only wakes the walk
// when it waits, so handing over costs little per file.
class PipelinedStartReader : public StartReader {
public:
    // One worker per run reader, of which the first eager ones read ahead on their own and the
    // others only help while the walk waits; firstRun files in a pass's first run (so that the
    // walk soon has them), runSize in each later one, at most runsAhead runs read ahead of the
    // one the walk holds.
    PipelinedStartReader(std::vector<std::unique_ptr<StartRunReader>> readers, std::size_t eager,
                         std::size_t firstRun, std::size_t runSize, std::size_t runsAhead,
                         IoBackEnd kind);
    ~PipelinedStartReader() override;

    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<StartFile> files) override;
    const StartRead& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return m_kind; }

private:
    void work(StartRunReader& reader);
    bool claimable() const; // under m_mutex
    std::size_t runStart(std::size_t run) const;
    std::size_t runOf(std::size_t k) const;
    std::size_t runCount() const;
    StartRead& slot(std::size_t run, std::size_t k);
    std::size_t busy() const { return m_threads.size() - m_idle; } // under m_mutex

    const std::size_t m_eager;
    const std::size_t m_firstRun;
    const std::size_t m_runSize;
    const std::size_t m_runsAhead;
    const std::size_t m_wakeEvery; // runs between the walk's looks for an idle worker
    const IoBackEnd m_kind;
    std::vector<std::unique_ptr<StartRunReader>> m_readers;
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_runDone;
    bool m_quit = false;
    int m_folder = -1;
    const FolderEntries* m_entries = nullptr;
    std::vector<StartFile> m_files;
    bool m_claiming = false;               // runs of this pass may still be taken on
    std::size_t m_nextRun = 0;             // the next run a worker takes on
    std::atomic<std::size_t> m_heldRun{0}; // the run the walk holds; runs before it are free
    std::size_t m_inFlight = 0;            // runs being read now
    std::size_t m_idle = 0;                // workers waiting for a run
    std::atomic<bool> m_walkWaiting{false};
    bool m_helpWanted = false;      // reads were slow once: every worker reads ahead from then on
    std::uint64_t m_passBase = 0;   // the first run's number in this pass; grows every pass
    std::vector<StartRead> m_slots; // run r's files go into block r % runsAhead of runSize slots
    // Per run slot, the number (m_passBase + run + 1) of the run it holds complete.
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_complete;
};

// A pool of threads making plain system calls.
std::unique_ptr<StartReader> MakeThreadStartReader();
// io_uring when the system allows it, else null.
std::unique_ptr<StartReader> MakeUringStartReader();
#endif
