#include "StartReaderKinds.h"

#ifndef Q_OS_WIN
#include <algorithm>
#include <limits>

namespace {
constexpr std::size_t kEmptySlot = std::numeric_limits<std::size_t>::max();
}

ThreadStartReader::ThreadStartReader() : m_slots(kAhead), m_filled(kAhead, kEmptySlot) {
    for (std::size_t t = 0; t < kThreads; ++t)
        m_threads.emplace_back([this] { work(); });
}

ThreadStartReader::~ThreadStartReader() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_claimLimit = 0;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool ThreadStartReader::claimable() const {
    return m_nextClaim < m_claimLimit &&
           std::ptrdiff_t(m_nextClaim) < m_lastTaken + std::ptrdiff_t(kAhead);
}

void ThreadStartReader::work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_workReady.wait(lock, [this] { return m_quit || claimable(); });
        --m_idle;
        if (m_quit)
            return;
        const std::size_t k = m_nextClaim++;
        ++m_inFlight;
        const int folder = m_folder;
        const char* name = m_entries->nativeName(m_files[k]);
        StartRead& slot = m_slots[k % kAhead];
        lock.unlock();
        ReadStartAt(folder, name, slot);
        lock.lock();
        m_filled[k % kAhead] = k;
        --m_inFlight;
        // Only the walk ever waits for a read; most of the time it is busy elsewhere.
        if (m_walkWaiting)
            m_readDone.notify_one();
    }
}

void ThreadStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                              std::vector<std::uint32_t> files) {
    {
        std::lock_guard lock(m_mutex);
        m_folder = listing.nativeHandle();
        m_entries = &entries;
        m_files = std::move(files);
        m_claimLimit = m_files.size();
        m_nextClaim = 0;
        m_lastTaken = -1;
        std::fill(m_filled.begin(), m_filled.end(), kEmptySlot);
    }
    m_workReady.notify_all();
}

const StartRead& ThreadStartReader::take(std::size_t k) {
    std::unique_lock lock(m_mutex);
    m_lastTaken = std::ptrdiff_t(k);
    // Idle threads are woken for several free slots at a time, one per kSlotsPerWake of them:
    // a wake-up per file costs more than reading a cached file's start.
    const std::size_t freeSlots = std::size_t(m_lastTaken + std::ptrdiff_t(kAhead)) - m_nextClaim;
    if (m_idle > 0 && claimable() && freeSlots >= kSlotsPerWake)
        for (std::size_t w = 0; w < std::min(m_idle, freeSlots / kSlotsPerWake); ++w)
            m_workReady.notify_one();
    if (m_filled[k % kAhead] != k) {
        if (m_idle > 0 && claimable())
            m_workReady.notify_all(); // the walk waits: every idle thread helps
        m_walkWaiting = true;
        m_readDone.wait(lock, [&] { return m_filled[k % kAhead] == k; });
        m_walkWaiting = false;
    }
    return m_slots[k % kAhead];
}

void ThreadStartReader::end() {
    std::unique_lock lock(m_mutex);
    m_claimLimit = 0; // nothing more is started; what runs is waited for
    m_walkWaiting = true;
    m_readDone.wait(lock, [this] { return m_inFlight == 0; });
    m_walkWaiting = false;
    m_files.clear();
    m_entries = nullptr;
    m_folder = -1;
}
#endif
