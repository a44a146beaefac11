#include "StartReaderKinds.h"

#ifndef Q_OS_WIN
namespace {
constexpr std::chrono::microseconds kSlowRead{1000};
}

void CallRunReader::read(int folder, const FolderEntries& entries, const StartFile* files,
                         std::size_t count, StartRead* out) {
    for (std::size_t j = 0; j < count; ++j)
        ReadStartOf(folder, entries, files[j], out[j]);
}

PipelinedStartReader::PipelinedStartReader(std::vector<std::unique_ptr<StartRunReader>> readers,
                                           std::size_t eager, std::size_t firstRun,
                                           std::size_t runSize, std::size_t runsAhead,
                                           IoBackEnd kind)
    : m_eager(eager), m_firstRun(std::min(firstRun, runSize)), m_runSize(runSize),
      m_runsAhead(runsAhead), m_wakeEvery(std::max<std::size_t>(1, runsAhead / 2)), m_kind(kind),
      m_readers(std::move(readers)), m_slots(runSize * runsAhead),
      m_complete(new std::atomic<std::uint64_t>[runsAhead]) {
    for (std::size_t r = 0; r < runsAhead; ++r)
        m_complete[r].store(0, std::memory_order_relaxed);
    for (auto& reader : m_readers)
        m_threads.emplace_back([this, r = reader.get()] { work(*r); });
}

PipelinedStartReader::~PipelinedStartReader() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        m_claiming = false;
    }
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::size_t PipelinedStartReader::runStart(std::size_t run) const {
    return run == 0 ? 0 : m_firstRun + (run - 1) * m_runSize;
}

std::size_t PipelinedStartReader::runOf(std::size_t k) const {
    return k < m_firstRun ? 0 : 1 + (k - m_firstRun) / m_runSize;
}

std::size_t PipelinedStartReader::runCount() const {
    return m_files.empty() ? 0 : runOf(m_files.size() - 1) + 1;
}

StartRead& PipelinedStartReader::slot(std::size_t run, std::size_t k) {
    return m_slots[(run % m_runsAhead) * m_runSize + (k - runStart(run))];
}

bool PipelinedStartReader::claimable() const {
    return m_claiming && m_nextRun < runCount() &&
           m_nextRun < m_heldRun.load(std::memory_order_acquire) + m_runsAhead;
}

void PipelinedStartReader::work(StartRunReader& reader) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idle;
        m_workReady.wait(lock, [this] { return m_quit || claimable(); });
        --m_idle;
        if (m_quit)
            return;
        const std::size_t run = m_nextRun++;
        ++m_inFlight;
        const std::size_t first = runStart(run);
        const std::size_t count = std::min(runStart(run + 1), m_files.size()) - first;
        const StartFile* files = m_files.data() + first;
        const int folder = m_folder;
        const FolderEntries& entries = *m_entries;
        const std::uint64_t number = m_passBase + run + 1;
        // Another idle worker takes the next run, if there is one, while fewer than the eager
        // ones are busy; the rest join only while the walk waits (slow reads: a cold cache).
        if (m_idle > 0 && claimable() && (busy() < m_eager || m_helpWanted))
            m_workReady.notify_one();
        lock.unlock();
        reader.read(folder, entries, files, count, &slot(run, first));
        m_complete[run % m_runsAhead].store(number, std::memory_order_release);
        lock.lock();
        --m_inFlight;
        if (m_walkWaiting.load(std::memory_order_relaxed))
            m_runDone.notify_all();
    }
}

void PipelinedStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                 std::vector<StartFile> files) {
    {
        std::lock_guard lock(m_mutex);
        m_folder = listing.nativeHandle();
        m_entries = &entries;
        m_files = std::move(files);
        m_claiming = true;
        m_nextRun = 0;
        m_heldRun.store(0, std::memory_order_relaxed);
    }
    m_workReady.notify_one(); // that worker wakes the next when there is more
}

const StartRead& PipelinedStartReader::take(std::size_t k) {
    const std::size_t run = runOf(k);
    if (run != m_heldRun.load(std::memory_order_relaxed)) {
        // The runs before this one are free for reading ahead (release: the walk is done with
        // their slots before a worker fills them again). An idle eager worker is woken only
        // every half of the runs ahead, so that a worker that keeps up is not woken per run.
        m_heldRun.store(run, std::memory_order_release);
        if (run % m_wakeEvery == 0) {
            std::lock_guard lock(m_mutex);
            if (m_idle > 0 && claimable() && busy() < m_eager)
                m_workReady.notify_one();
        }
    }
    const std::uint64_t number = m_passBase + run + 1;
    std::atomic<std::uint64_t>& complete = m_complete[run % m_runsAhead];
    if (complete.load(std::memory_order_acquire) != number) {
        const auto done = [&] { return complete.load(std::memory_order_acquire) == number; };
        std::unique_lock lock(m_mutex);
        m_walkWaiting.store(true, std::memory_order_relaxed);
        if (m_idle > 0 && claimable() && busy() < m_eager)
            m_workReady.notify_one();
        // A wait as long as this means slow reads (a cold cache): every idle worker helps, from
        // now on to the end of the search. A warm wait for a pass's first run is far shorter.
        if (!m_runDone.wait_for(lock, kSlowRead, done)) {
            m_helpWanted = true;
            if (m_idle > 0 && claimable())
                m_workReady.notify_all();
            m_runDone.wait(lock, done);
        }
        m_walkWaiting.store(false, std::memory_order_relaxed);
    }
    return slot(run, k);
}

void PipelinedStartReader::end() {
    std::unique_lock lock(m_mutex);
    m_claiming = false; // nothing more is started; what runs is waited for
    m_walkWaiting.store(true, std::memory_order_relaxed);
    m_runDone.wait(lock, [this] { return m_inFlight == 0; });
    m_walkWaiting.store(false, std::memory_order_relaxed);
    m_passBase += runCount() + 1;
    m_files.clear();
    m_entries = nullptr;
    m_folder = -1;
}

std::unique_ptr<StartReader> MakeThreadStartReader() {
    // Warm, one worker keeps ahead of the walk on a second processor; cold, the walk waits and
    // all eight keep eight reads in flight. Short runs: a cold run is read one file after the
    // other, and the walk waits for the whole of it.
    constexpr std::size_t kWorkers = 8, kEager = 1, kRun = 4, kAhead = 16;
    std::vector<std::unique_ptr<StartRunReader>> readers;
    for (std::size_t w = 0; w < kWorkers; ++w)
        readers.push_back(std::make_unique<CallRunReader>());
    return std::make_unique<PipelinedStartReader>(std::move(readers), kEager, kRun, kRun, kAhead,
                                                  IoBackEnd::Threads);
}
#endif
