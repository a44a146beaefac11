#include "StartReaderKinds.h"

#ifndef Q_OS_WIN
#include <QThread>
#include <fcntl.h>
#include <sys/resource.h>

namespace {
// A run read at this pace or slower, with the reader put to sleep meanwhile, came from the device
// rather than from the cache. (A thread that only lost its processor for a while is not asleep.)
constexpr std::chrono::microseconds kSlowPerFile{25};

long SleepsSoFar() {
    struct rusage usage {};
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_nvcsw : 0;
}
// Slow runs, within kSignWindowRuns runs read, before every worker is called in: now and then
// one is seen warm too (a request the kernel put off).
constexpr int kSlowSignsForHelp = 8;
constexpr std::uint64_t kSignWindowRuns = 64;
// Runs read since the last slow one before the workers called in go back to sleep: reads have
// turned quick again (the files are cached now, or the signs were the machine's, not the disk's).
constexpr std::uint64_t kQuickRunsToStandDown = 2 * kSignWindowRuns;
// How long the walk spins for a run a worker is reading before it sleeps.
constexpr std::chrono::microseconds kSpinForRun{50};
// How long an eager worker out of runs spins for the walk to free or begin more before it
// sleeps: longer than the walk takes from one folder's pass to the next, far shorter than a
// wake-up costs on a virtual machine's idle processor.
constexpr std::chrono::microseconds kSpinForWork{500};

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}
} // namespace

void CallRunReader::read(int folder, const FolderEntries& entries, const StartFile* files,
                         std::size_t count, FileStart* out, bool slowReads) {
    if (!slowReads) {
        for (std::size_t j = 0; j < count; ++j)
            ReadStartOf(folder, entries, files[j], out[j].read);
        return;
    }
    std::vector<int> fds(count);
    for (std::size_t j = 0; j < count; ++j)
        fds[j] = OpenForStartRead(folder, entries.nativeName(files[j].entry), out[j].read);
    for (std::size_t j = 0; j < count; ++j)
        if (fds[j] >= 0)
            (void)::posix_fadvise(fds[j], 0, kStartReadCapacity, POSIX_FADV_WILLNEED); // a hint
    for (std::size_t j = 0; j < count; ++j)
        if (fds[j] >= 0)
            FinishStartRead(fds[j], files[j], out[j].read);
}

PipelinedStartReader::PipelinedStartReader(std::vector<std::unique_ptr<StartRunReader>> readers,
                                           std::unique_ptr<StartRunReader> walkReader,
                                           std::size_t eager, std::size_t firstRun,
                                           std::size_t runSize, std::size_t slowRunSize,
                                           std::size_t runsAhead, IoBackEnd kind)
    : m_eager(eager), m_firstRun(std::min(firstRun, runSize)), m_quickRunSize(runSize),
      m_slowRunSize(slowRunSize), m_runSize(runSize), m_runsAhead(runsAhead),
      m_wakeEvery(std::max<std::size_t>(1, runsAhead / 2)), m_kind(kind),
      m_readers(std::move(readers)), m_walkReader(std::move(walkReader)),
      m_slots(std::max(runSize, slowRunSize) * runsAhead),
      m_complete(new std::atomic<std::uint64_t>[runsAhead]),
      m_spinWorthIt(QThread::idealThreadCount() >= 2) { // the processors this process may use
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
    signalWork();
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

FileStart& PipelinedStartReader::slot(std::size_t run, std::size_t k) {
    return m_slots[(run % m_runsAhead) * m_runSize + (k - runStart(run))];
}

bool PipelinedStartReader::claimable() const {
    return m_claiming && m_nextRun < runCount() &&
           m_nextRun < m_heldRun.load(std::memory_order_acquire) + m_runsAhead;
}

void PipelinedStartReader::readRun(StartRunReader& reader, std::size_t run, int folder,
                                   bool slowReads, RecentHeaderTexts& recent) {
    const std::size_t first = runStart(run);
    const std::size_t count = std::min(runStart(run + 1), m_files.size()) - first;
    const StartFile* files = m_files.data() + first;
    FileStart* out = &slot(run, first);
    const auto started = std::chrono::steady_clock::now();
    const long sleeps = SleepsSoFar();
    reader.read(folder, *m_entries, files, count, out, slowReads);
    const std::uint64_t runs = m_runsRead.fetch_add(1, std::memory_order_relaxed) + 1;
    if (std::chrono::steady_clock::now() - started > count * kSlowPerFile &&
        SleepsSoFar() > sleeps) {
        std::lock_guard lock(m_mutex);
        noteSlowRead();
    } else if (m_helpWanted.load(std::memory_order_relaxed) &&
               runs - m_lastSlowRun.load(std::memory_order_relaxed) > kQuickRunsToStandDown) {
        std::lock_guard lock(m_mutex);
        standDown();
    }
    for (std::size_t j = 0; j < count; ++j)
        PrepareStart(m_preparer, *m_listing, *m_entries, files[j], out[j], recent);
}

void PipelinedStartReader::noteSlowRead() {
    const std::uint64_t runs = m_runsRead.load(std::memory_order_relaxed);
    m_lastSlowRun.store(runs, std::memory_order_relaxed);
    if (runs - m_signWindowStart > kSignWindowRuns) {
        m_signWindowStart = runs;
        m_slowSigns = 0;
    }
    if (++m_slowSigns < kSlowSignsForHelp || m_helpWanted.load(std::memory_order_relaxed))
        return;
    m_helpWanted.store(true, std::memory_order_relaxed);
    if (m_idle > 0 && claimable()) {
        m_waking = m_idle;
        m_workReady.notify_all();
    }
}

void PipelinedStartReader::standDown() {
    const std::uint64_t runs = m_runsRead.load(std::memory_order_relaxed);
    if (!m_helpWanted.load(std::memory_order_relaxed) ||
        runs - m_lastSlowRun.load(std::memory_order_relaxed) <= kQuickRunsToStandDown)
        return;
    // The workers beyond the eager ones go back to sleep as their runs end (see mayClaim).
    m_helpWanted.store(false, std::memory_order_relaxed);
    m_slowSigns = 0;
    m_signWindowStart = runs;
}

bool PipelinedStartReader::mayClaim() const {
    return claimable() && (m_helpWanted.load(std::memory_order_relaxed) || m_inFlight < m_eager);
}

void PipelinedStartReader::wakeOne() {
    if (m_idle <= m_waking)
        return; // every idle worker has been woken already
    ++m_waking;
    m_workReady.notify_one();
}

bool PipelinedStartReader::spinForWork(std::unique_lock<std::mutex>& lock,
                                       std::chrono::steady_clock::time_point until) {
    if (!m_spinWorthIt || m_spinning >= m_eager || m_helpWanted.load(std::memory_order_relaxed) ||
        std::chrono::steady_clock::now() >= until)
        return false;
    ++m_spinning;
    const std::uint64_t seen = m_workSignal.load(std::memory_order_acquire);
    lock.unlock();
    while (m_workSignal.load(std::memory_order_acquire) == seen &&
           std::chrono::steady_clock::now() < until)
        CpuRelax();
    lock.lock();
    --m_spinning;
    return true;
}

void PipelinedStartReader::signalWork() {
    m_workSignal.fetch_add(1, std::memory_order_release);
}

void PipelinedStartReader::work(StartRunReader& reader) {
    RecentHeaderTexts recent; // this thread's own
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A spinning worker is not idle: nobody needs to wake it.
        const auto spinUntil = std::chrono::steady_clock::now() + kSpinForWork;
        while (!m_quit && !mayClaim() && spinForWork(lock, spinUntil)) {
        }
        ++m_idle;
        while (!m_quit && !mayClaim()) {
            m_workReady.wait(lock);
            if (m_waking > 0)
                --m_waking;
        }
        --m_idle;
        if (m_quit)
            return;
        const std::size_t run = m_nextRun++;
        ++m_inFlight;
        const int folder = m_folder;
        const bool slowReads = m_helpWanted.load(std::memory_order_relaxed);
        const std::uint64_t number = m_passBase + run + 1;
        // Another idle worker takes the next run, if there is one, while fewer than the eager
        // ones are busy; the rest join only while the walk waits (slow reads: a cold cache).
        if (claimable() && (busy() < m_eager || m_helpWanted.load(std::memory_order_relaxed)))
            wakeOne();
        lock.unlock();
        // The pass's files, entries, listing and preparer stay as they are until end(), which
        // waits for this run.
        readRun(reader, run, folder, slowReads, recent);
        m_complete[run % m_runsAhead].store(number, std::memory_order_release);
        lock.lock();
        --m_inFlight;
        if (m_walkWaiting.load(std::memory_order_relaxed))
            m_runDone.notify_all();
    }
}

std::optional<std::size_t> PipelinedStartReader::takeRunForWalk(std::size_t run) {
    std::lock_guard lock(m_mutex);
    if (!m_claiming)
        return std::nullopt;
    std::optional<std::size_t> taken;
    if (m_nextRun == run || claimable())
        taken = m_nextRun++; // the run wanted, when no worker has it yet, else one further on
    // The eager worker goes on with the runs after it meanwhile.
    if (claimable() && busy() < m_eager)
        wakeOne();
    return taken;
}

void PipelinedStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                 std::vector<StartFile> files, const StartPreparer* preparer) {
    {
        std::lock_guard lock(m_mutex);
        m_folder = listing.nativeHandle();
        m_listing = &listing;
        m_entries = &entries;
        m_preparer = preparer;
        // Slow reads are read in long runs, each asked for at once; quick ones in short runs,
        // which the walk and a worker share more evenly.
        m_runSize = m_helpWanted.load(std::memory_order_relaxed) ? m_slowRunSize : m_quickRunSize;
        m_files = std::move(files);
        m_claiming = true;
        m_nextRun = 0;
        m_heldRun.store(0, std::memory_order_relaxed);
        signalWork();
        if (claimable() && (busy() < m_eager || m_helpWanted.load(std::memory_order_relaxed)))
            wakeOne(); // that worker wakes the next when there is more
    }
}

FileStart& PipelinedStartReader::take(std::size_t k) {
    const std::size_t run = runOf(k);
    if (run != m_heldRun.load(std::memory_order_relaxed)) {
        // The runs before this one are free for reading ahead (release: the walk is done with
        // their slots before a worker fills them again). An idle eager worker is woken only
        // every half of the runs ahead, so that a worker that keeps up is not woken per run.
        m_heldRun.store(run, std::memory_order_release);
        signalWork();
        if (run % m_wakeEvery == 0) {
            std::lock_guard lock(m_mutex);
            if (claimable() && busy() < m_eager)
                wakeOne();
        }
    }
    const std::uint64_t number = m_passBase + run + 1;
    std::atomic<std::uint64_t>& complete = m_complete[run % m_runsAhead];
    // While reads are quick, the walk reads runs itself instead of waiting for a worker: the
    // one it wants if no worker has it, else the next one nobody has taken.
    while (!m_helpWanted.load(std::memory_order_relaxed) &&
           complete.load(std::memory_order_acquire) != number) {
        const std::optional<std::size_t> own = takeRunForWalk(run);
        if (!own)
            break;
        readRun(*m_walkReader, *own, m_folder, false, m_walkRecent);
        m_complete[*own % m_runsAhead].store(m_passBase + *own + 1, std::memory_order_release);
    }
    if (complete.load(std::memory_order_acquire) != number &&
        !m_helpWanted.load(std::memory_order_relaxed)) {
        // Warm, the worker has the run nearly done: a short spin costs less than sleeping and
        // being woken (the worker runs on the other processor meanwhile).
        const auto until = std::chrono::steady_clock::now() + kSpinForRun;
        while (complete.load(std::memory_order_acquire) != number &&
               std::chrono::steady_clock::now() < until)
            CpuRelax();
    }
    if (complete.load(std::memory_order_acquire) != number) {
        const auto done = [&] { return complete.load(std::memory_order_acquire) == number; };
        std::unique_lock lock(m_mutex);
        m_walkWaiting.store(true, std::memory_order_relaxed);
        if (claimable() && busy() < m_eager)
            wakeOne();
        // A long wait alone is no sign of slow reads: the worker may only have lost its
        // processor (to the window's own thread, say). Its run tells whether it slept.
        m_runDone.wait(lock, done);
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
    m_listing = nullptr;
    m_entries = nullptr;
    m_preparer = nullptr;
    m_folder = -1;
}

std::unique_ptr<StartReader> MakeThreadStartReader() {
    // Warm, the walk and one worker share short runs, one on each processor; cold, the walk
    // waits and all eight workers read runs of 32, each run's starts asked for at once.
    constexpr std::size_t kWorkers = 8, kEager = 1, kRun = 4, kSlowRun = 32, kAhead = 16;
    std::vector<std::unique_ptr<StartRunReader>> readers;
    for (std::size_t w = 0; w < kWorkers; ++w)
        readers.push_back(std::make_unique<CallRunReader>());
    return std::make_unique<PipelinedStartReader>(std::move(readers),
                                                  std::make_unique<CallRunReader>(), kEager, kRun,
                                                  kRun, kSlowRun, kAhead, IoBackEnd::Threads);
}
#endif
