#pragma once

// The back ends behind MakeStartReader.

#include "StartReaders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Reads each start when it is taken.
class SequentialStartReader : public StartReader {
public:
    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<StartFile> files, const StartPreparer* preparer) override;
    FileStart& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return IoBackEnd::Sequential; }

private:
    const DirectoryListing* m_listing = nullptr;
    const FolderEntries* m_entries = nullptr;
    const StartPreparer* m_preparer = nullptr;
    std::vector<StartFile> m_files;
    FileStart m_read;
    RecentHeaderTexts m_recent;
};

#ifndef Q_OS_WIN
// Reads the starts of a run of one folder's files, into out[0..count). slowReads: reads have
// been slow (a cold cache), so that reads asked for together are worth it.
class StartRunReader {
public:
    virtual ~StartRunReader() = default;
    virtual void read(int folder, const FolderEntries& entries, const StartFile* files,
                      std::size_t count, FileStart* out, bool slowReads) = 0;
};

// Plain system calls, one file after the other; with slow reads, the whole run is opened first
// and every start asked for at once, so that the device has them all together.
class CallRunReader : public StartRunReader {
public:
    void read(int folder, const FolderEntries& entries, const StartFile* files, std::size_t count,
              FileStart* out, bool slowReads) override;
};

// Worker threads read (and prepare) runs of files ahead of the walk, into a ring of slots, while
// the walk examines the files before them. A worker takes a whole run at a time and only wakes
// the walk when it waits, so handing over costs little per file. While reads are quick (a warm
// cache), a run that no worker has taken yet when the walk comes to it is read by the walk
// itself, rather than the walk waiting: the walk and one worker share the work.
class PipelinedStartReader : public StartReader {
public:
    // One worker per run reader, of which the first eager ones read ahead on their own and the
    // others only help while the walk waits; firstRun files in a pass's first run (so that the
    // walk soon has them), runSize in each later one, at most runsAhead runs read ahead of the
    // one the walk holds.
    // walkReader: the reader of the runs the walk reads itself; slowRunSize: the run size once
    // reads have been slow.
    PipelinedStartReader(std::vector<std::unique_ptr<StartRunReader>> readers,
                         std::unique_ptr<StartRunReader> walkReader, std::size_t eager,
                         std::size_t firstRun, std::size_t runSize, std::size_t slowRunSize,
                         std::size_t runsAhead, IoBackEnd kind);
    ~PipelinedStartReader() override;

    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<StartFile> files, const StartPreparer* preparer) override;
    FileStart& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return m_kind; }

private:
    void work(StartRunReader& reader);
    // Reads and prepares run number run of the pass into its slots.
    void readRun(StartRunReader& reader, std::size_t run, int folder, bool slowReads,
                 RecentHeaderTexts& recent);
    // A run the walk takes to read itself: run when no worker has it yet, else the next one
    // free to read ahead; none when no run is free.
    std::optional<std::size_t> takeRunForWalk(std::size_t run);
    // Counts a sign of slow reads; enough of them call every worker in. Under m_mutex.
    void noteSlowRead();
    // Sends the workers called in back to sleep once reads have long been quick. Under m_mutex.
    void standDown();
    // Whether a worker may take on a run now: one is free, and reads are slow or fewer than the
    // eager workers are reading. Under m_mutex.
    bool mayClaim() const;
    bool claimable() const; // under m_mutex
    std::size_t runStart(std::size_t run) const;
    std::size_t runOf(std::size_t k) const;
    std::size_t runCount() const;
    FileStart& slot(std::size_t run, std::size_t k);
    // Workers reading, or woken to read. Under m_mutex.
    std::size_t busy() const { return m_threads.size() - m_idle + m_waking; }
    // Wakes an idle worker that has not been woken yet. Under m_mutex.
    void wakeOne();
    // Spins, unlocked, until the walk signals more work or until; false when this worker should
    // sleep instead (no second processor, enough spinning already, slow reads, time is up).
    bool spinForWork(std::unique_lock<std::mutex>& lock,
                     std::chrono::steady_clock::time_point until);
    // Tells spinning workers that runs may have become free to read.
    void signalWork();

    const std::size_t m_eager;
    const std::size_t m_firstRun;
    const std::size_t m_quickRunSize;
    const std::size_t m_slowRunSize;
    std::size_t m_runSize; // of this pass's runs after the first
    const std::size_t m_runsAhead;
    const std::size_t m_wakeEvery; // runs between the walk's looks for an idle worker
    const IoBackEnd m_kind;
    std::vector<std::unique_ptr<StartRunReader>> m_readers;
    std::unique_ptr<StartRunReader> m_walkReader;
    RecentHeaderTexts m_walkRecent; // of the runs the walk reads itself
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_runDone;
    bool m_quit = false;
    int m_folder = -1;
    const DirectoryListing* m_listing = nullptr;
    const FolderEntries* m_entries = nullptr;
    const StartPreparer* m_preparer = nullptr;
    std::vector<StartFile> m_files;
    bool m_claiming = false;               // runs of this pass may still be taken on
    std::size_t m_nextRun = 0;             // the next run a worker takes on
    std::atomic<std::size_t> m_heldRun{0}; // the run the walk holds; runs before it are free
    std::size_t m_inFlight = 0;            // runs being read now
    std::size_t m_idle = 0;                // workers waiting for a run
    std::size_t m_waking = 0;              // idle workers woken that have not yet woken up
    std::atomic<bool> m_walkWaiting{false};
    int m_slowSigns = 0;                      // slow runs since m_signWindowStart; under m_mutex
    std::uint64_t m_signWindowStart = 0;      // m_runsRead when m_slowSigns began; under m_mutex
    std::atomic<std::uint64_t> m_runsRead{0}; // by the workers and the walk
    // Reads were slow several times (a cold cache): every worker reads ahead, in long runs,
    // until reads have been quick for a while. Set under m_mutex.
    std::atomic<bool> m_helpWanted{false};
    // m_runsRead at the last slow run; set under m_mutex.
    std::atomic<std::uint64_t> m_lastSlowRun{0};
    std::uint64_t m_passBase = 0;   // the first run's number in this pass; grows every pass
    std::vector<FileStart> m_slots; // run r's files go into block r % runsAhead of runSize slots
    // Per run slot, the number (m_passBase + run + 1) of the run it holds complete.
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_complete;
    const bool m_spinWorthIt;   // another processor runs the walk while a worker spins
    std::size_t m_spinning = 0; // workers spinning for work; under m_mutex
    std::atomic<std::uint64_t> m_workSignal{0};
};

// A pool of threads making plain system calls.
std::unique_ptr<StartReader> MakeThreadStartReader();
// io_uring when the system allows it, else null.
std::unique_ptr<StartReader> MakeUringStartReader();
#endif
