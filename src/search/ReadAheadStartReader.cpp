#include "ReadAheadStartReader.h"

#include <algorithm>

ReadAheadStartReader::ReadAheadStartReader(std::size_t workers, std::size_t runSize,
                                           std::size_t runsAhead)
    : m_runSize(std::max<std::size_t>(1, runSize)),
      m_runsAhead(std::max<std::size_t>(1, runsAhead)),
      // Made as the walk first uses them: a search of small folders touches few of their pages.
      m_slots(new PreparedStart[m_runSize * m_runsAhead]) {
    for (std::size_t w = 0; w < workers; ++w)
        m_threads.emplace_back([this] { work(); });
}

ReadAheadStartReader::~ReadAheadStartReader() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool ReadAheadStartReader::claimable() const {
    return m_open && m_nextRun < m_runCount && m_nextRun < m_heldRun + m_runsAhead;
}

void ReadAheadStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                 std::vector<FileToOpen> files, const StartPreparer* preparer) {
    const std::size_t runs = (files.size() + m_runSize - 1) / m_runSize;
    if (runs > m_runCapacity) {
        m_runCapacity = std::max(runs, 2 * m_runCapacity);
        m_runs.reset(new std::atomic<std::uint8_t>[m_runCapacity]);
    }
    for (std::size_t r = 0; r < runs; ++r)
        m_runs[r].store(Free, std::memory_order_relaxed);
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_listing = &listing;
        m_entries = &entries;
        m_preparer = preparer;
        m_files = std::move(files);
        m_runCount = runs;
        m_nextRun = 0;
        m_heldRun = 0;
        m_open = true;
        wake = m_waiting > 0 && claimable();
    }
    if (wake)
        m_workReady.notify_one(); // it wakes the next one while runs are left to take on
}

void ReadAheadStartReader::readRun(std::size_t run, RecentHeaderTexts& recent) {
    const std::size_t first = run * m_runSize;
    const std::size_t last = std::min(first + m_runSize, m_files.size());
    for (std::size_t k = first; k < last; ++k) {
        PreparedStart& out = slot(k);
        ReadStart(*m_listing, *m_entries, m_files[k], out.read);
        PrepareStart(m_preparer, *m_listing, *m_entries, m_files[k], out, recent);
    }
}

void ReadAheadStartReader::work() {
    RecentHeaderTexts recent; // this thread's own
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_waiting;
        m_workReady.wait(lock, [this] { return m_quit || claimable(); });
        --m_waiting;
        if (m_quit)
            return;
        const std::size_t run = m_nextRun++;
        std::uint8_t free = Free;
        if (!m_runs[run].compare_exchange_strong(free, Reading, std::memory_order_acquire))
            continue; // the walk came to it first
        ++m_reading;
        if (m_waiting > 0 && claimable())
            m_workReady.notify_one();
        lock.unlock();
        readRun(run, recent);
        m_runs[run].store(Done, std::memory_order_release);
        m_runs[run].notify_one(); // the walk may be waiting for it
        lock.lock();
        if (--m_reading == 0 && !m_open)
            m_allIdle.notify_all();
    }
}

void ReadAheadStartReader::enterRun(std::size_t run) {
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        m_heldRun = run;
        // Wake a worker once half the ring is free again, not for every run: a wake-up costs
        // more than reading a few files.
        wake = m_waiting > 0 && claimable() && m_nextRun <= run + m_runsAhead / 2;
    }
    if (wake)
        m_workReady.notify_one();
    std::atomic<std::uint8_t>& state = m_runs[run];
    std::uint8_t seen = Free;
    if (state.compare_exchange_strong(seen, Reading, std::memory_order_acquire)) {
        readRun(run, m_walkRecent);
        state.store(Done, std::memory_order_relaxed);
        return;
    }
    while (seen != Done) {
        state.wait(seen, std::memory_order_acquire);
        seen = state.load(std::memory_order_acquire);
    }
}

PreparedStart& ReadAheadStartReader::take(std::size_t k) {
    if (k % m_runSize == 0)
        enterRun(k / m_runSize);
    return slot(k);
}

void ReadAheadStartReader::end() {
    std::unique_lock lock(m_mutex);
    m_open = false;
    // Runs being read finish into their slots unseen; nothing of the pass runs on after this.
    m_allIdle.wait(lock, [this] { return m_reading == 0; });
    m_files.clear();
    m_preparer = nullptr;
    m_runCount = 0;
}
