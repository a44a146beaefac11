#pragma once

// The back ends behind MakeStartReader.

#include "StartReaders.h"

#include <condition_variable>
#include <mutex>
#include <thread>

// Reads each start when it is taken.
class SequentialStartReader : public StartReader {
public:
    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<std::uint32_t> files) override;
    const StartRead& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return IoBackEnd::Sequential; }

private:
    const DirectoryListing* m_listing = nullptr;
    const FolderEntries* m_entries = nullptr;
    std::vector<std::uint32_t> m_files;
    StartRead m_read;
};

#ifndef Q_OS_WIN
// A pool of threads reads up to kAhead starts ahead of the one taken last, into a ring of slots.
class ThreadStartReader : public StartReader {
public:
    static constexpr std::size_t kThreads = 8;
    static constexpr std::size_t kAhead = 64;
    static constexpr std::size_t kSlotsPerWake = 4;

    ThreadStartReader();
    ~ThreadStartReader() override;

    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<std::uint32_t> files) override;
    const StartRead& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return IoBackEnd::Threads; }

private:
    void work();
    bool claimable() const; // under m_mutex

    std::mutex m_mutex;
    std::condition_variable m_workReady;
    std::condition_variable m_readDone;
    std::vector<std::thread> m_threads;
    bool m_quit = false;
    int m_folder = -1;
    const FolderEntries* m_entries = nullptr;
    std::vector<std::uint32_t> m_files;
    std::size_t m_claimLimit = 0;      // no file at or past this index is claimed
    std::size_t m_nextClaim = 0;       // the next file a thread takes on
    std::ptrdiff_t m_lastTaken = -1;   // the file the walk holds
    std::size_t m_inFlight = 0;        // reads running now
    std::size_t m_idle = 0;            // threads waiting for work
    bool m_walkWaiting = false;        // the walk waits for a read to finish
    std::vector<StartRead> m_slots;    // file k goes into slot k % kAhead
    std::vector<std::size_t> m_filled; // which file each slot holds, or SIZE_MAX
};

// io_uring when the system allows it, else null.
std::unique_ptr<StartReader> MakeUringStartReader();
#endif
