#pragma once

#include "StartReaders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

// Room for a fixed number of starts, each made only when a pass first reaches it: a start holds
// a 4 KiB window, and a search of small folders should not fault in a megabyte of them.
class StartSlots {
public:
    explicit StartSlots(std::size_t capacity);
    ~StartSlots();
    StartSlots(const StartSlots&) = delete;
    StartSlots& operator=(const StartSlots&) = delete;

    // Makes the first n (at most the capacity) if they are not made yet.
    void makeFirst(std::size_t n);
    PreparedStart& operator[](std::size_t i) { return m_starts[i]; }

private:
    PreparedStart* m_starts;
    std::size_t m_capacity;
    std::size_t m_made = 0;
};

// Reads the starts of a run of one folder's files, into out[0..count). slowReads: reads have
// been slow (a cold cache), so that reads asked for together are worth it.
class StartRunReader {
public:
    virtual ~StartRunReader() = default;
    virtual void read(int folder, const FolderEntries& entries, const FileToOpen* files,
                      std::size_t count, PreparedStart* out, bool slowReads) = 0;
};

// Plain system calls, one file after the other; with slow reads, the whole run is opened first
// and every start asked for at once, so that the device has them all together.
class CallRunReader : public StartRunReader {
public:
    void read(int folder, const FolderEntries& entries, const FileToOpen* files, std::size_t count,
              PreparedStart* out, bool slowReads) override;
};

// Worker threads read (and prepare) runs of files ahead of the walk, into a ring of slots, while
// the walk examines the files before them. A worker takes a whole run at a time and only wakes
// the walk when it waits, so handing over costs little per file. While reads are quick (a warm
// cache), a run that no worker has taken yet when the walk comes to it is read by the walk
// itself, rather than the walk waiting: the walk and one worker share the work. A worker with
// nothing left to read of the current pass reads ahead into the offered one, so that it is not
// idle while the walk finishes a folder's rows and moves on.
class ReadAheadStartReader : public StartReader {
public:
    // One worker per run reader, of which the first eager ones read ahead on their own and the
    // others only help while the walk waits; firstRun files in a pass's first run (so that the
    // walk soon has them), runSize in each later one, at most runsAhead runs read ahead of the
    // one the walk holds.
    // walkReader: the reader of the runs the walk reads itself; slowRunSize: the run size once
    // reads have been slow.
    ReadAheadStartReader(std::vector<std::unique_ptr<StartRunReader>> readers,
                         std::unique_ptr<StartRunReader> walkReader, std::size_t eager,
                         std::size_t firstRun, std::size_t runSize, std::size_t slowRunSize,
                         std::size_t runsAhead, IoBackEnd kind);
    ~ReadAheadStartReader() override;

    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer) override;
    PreparedStart& take(std::size_t k) override;
    void end() override;
    bool readsAhead() const override { return true; }
    void offer(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer) override;
    void withdraw(const FolderEntries& entries) override;
    IoBackEnd backEnd() const override { return m_kind; }

private:
    // One pass's files and their slots: the current pass, which the walk takes from, or the
    // offered one. Its files, listing, entries and preparer stay as they are while inFlight.
    struct Pass {
        int folder = -1;
        const DirectoryListing* listing = nullptr;
        const FolderEntries* entries = nullptr;
        const StartPreparer* preparer = nullptr;
        std::vector<FileToOpen> files;
        std::size_t runSize = 0;             // of the runs after the first
        bool claiming = false;               // runs may still be taken on
        std::size_t nextRun = 0;             // the next run a worker takes on
        std::atomic<std::size_t> heldRun{0}; // the run the walk holds; runs before it are free
        std::size_t inFlight = 0;            // runs being read now
        std::uint64_t base = 0;              // the first run's number; unique to the pass
        std::unique_ptr<StartSlots> slots;   // run r's files go into block r % runsAhead
        // Per run slot, the number (base + run + 1) of the run it holds complete.
        std::unique_ptr<std::atomic<std::uint64_t>[]> complete;
    };

    void work(StartRunReader& reader);
    // Reads and prepares run number run of pass into its slots.
    void readRun(StartRunReader& reader, Pass& pass, std::size_t run, bool slowReads,
                 RecentHeaderTexts& recent);
    // A run the walk takes to read itself: run when no worker has it yet, else the next one
    // free to read ahead; none when no run is free.
    std::optional<std::size_t> takeRunForWalk(std::size_t run);
    // Counts a sign of slow reads; enough of them call every worker in. Under m_mutex.
    void noteSlowRead();
    // Sends the workers called in back to sleep once reads have long been quick. Under m_mutex.
    void standDown();
    // The pass a worker may take a run of now: the current one first, then the offered one;
    // none unless reads are slow or fewer than the eager workers are reading. Under m_mutex.
    Pass* passToClaim();
    Pass* passWithFreeRun();                // either way; under m_mutex
    bool claimable(const Pass& pass) const; // under m_mutex
    // Fills the pass in for files; its slots must be idle. Under m_mutex.
    void setUp(Pass& pass, const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer);
    // Stops the offered pass and waits for its runs; under m_mutex (held by lock).
    void dropOffer(std::unique_lock<std::mutex>& lock);
    Pass& current() { return m_passes[m_current]; }
    Pass& offered() { return m_passes[1 - m_current]; }
    std::size_t runStart(const Pass& pass, std::size_t run) const;
    std::size_t runOf(const Pass& pass, std::size_t k) const;
    std::size_t runCount(const Pass& pass) const;
    PreparedStart& slot(Pass& pass, std::size_t run, std::size_t k);
    // Workers reading, or woken to read. Under m_mutex.
    std::size_t busy() const { return m_threads.size() - m_idle + m_waking; }
    // Wakes an idle worker that has not been woken yet. Under m_mutex.
    void wakeOne();
    // Wakes an idle worker when a run is free and fewer than the eager ones (or, with slow
    // reads, not all) are busy. Under m_mutex.
    void wakeIfWorthIt();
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
    Pass m_passes[2];
    int m_current = 0;       // which of m_passes the walk takes from; changed by the walk only
    bool m_hasOffer = false; // offered() holds an offered pass
    std::uint64_t m_nextBase = 0;
    std::size_t m_inFlight = 0; // runs being read now, of either pass
    std::size_t m_idle = 0;     // workers waiting for a run
    std::size_t m_waking = 0;   // idle workers woken that have not yet woken up
    std::atomic<bool> m_walkWaiting{false};
    int m_slowSigns = 0;                      // slow runs since m_signWindowStart; under m_mutex
    std::uint64_t m_signWindowStart = 0;      // m_runsRead when m_slowSigns began; under m_mutex
    std::atomic<std::uint64_t> m_runsRead{0}; // by the workers and the walk
    // Reads were slow several times (a cold cache): every worker reads ahead, in long runs,
    // until reads have been quick for a while. Set under m_mutex.
    std::atomic<bool> m_helpWanted{false};
    // m_runsRead at the last slow run; set under m_mutex.
    std::atomic<std::uint64_t> m_lastSlowRun{0};
    const bool m_spinWorthIt;   // another processor runs the walk while a worker spins
    std::size_t m_spinning = 0; // workers spinning for work; under m_mutex
    std::atomic<std::uint64_t> m_workSignal{0};
};

// The read-ahead reader as a search uses it: eight workers of plain system calls.
std::unique_ptr<StartReader> MakeReadAheadStartReader();
