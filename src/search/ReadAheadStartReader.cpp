#include "ReadAheadStartReader.h"

#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <unistd.h>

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

StartSlots::StartSlots(std::size_t capacity)
    : m_starts(static_cast<PreparedStart*>(::operator new(
          capacity * sizeof(PreparedStart), std::align_val_t(alignof(PreparedStart))))),
      m_capacity(capacity) {}

StartSlots::~StartSlots() {
    for (std::size_t i = 0; i < m_made; ++i)
        m_starts[i].~PreparedStart();
    ::operator delete(m_starts, std::align_val_t(alignof(PreparedStart)));
}

void StartSlots::makeFirst(std::size_t n) {
    for (n = std::min(n, m_capacity); m_made < n; ++m_made)
        new (m_starts + m_made) PreparedStart();
}

void CallRunReader::read(int folder, const FolderEntries& entries, const FileToOpen* files,
                         std::size_t count, PreparedStart* out, bool slowReads) {
    if (!slowReads) {
        for (std::size_t j = 0; j < count; ++j)
            ReadStartOf(folder, entries, files[j], out[j].read);
        return;
    }
    std::vector<int> fds(count);
    for (std::size_t j = 0; j < count; ++j)
        fds[j] = OpenForStartRead(folder, entries.nativeName(files[j].entry), out[j].read,
                                  files[j].listedAsFile);
    for (std::size_t j = 0; j < count; ++j)
        if (fds[j] >= 0)
            (void)::posix_fadvise(fds[j], 0, kStartReadCapacity, POSIX_FADV_WILLNEED); // a hint
    for (std::size_t j = 0; j < count; ++j)
        if (fds[j] >= 0)
            ReadOpenedStart(fds[j], out[j].read);
}

ReadAheadStartReader::ReadAheadStartReader(std::vector<std::unique_ptr<StartRunReader>> readers,
                                           std::unique_ptr<StartRunReader> walkReader,
                                           std::size_t eager, std::size_t firstRun,
                                           std::size_t runSize, std::size_t slowRunSize,
                                           std::size_t runsAhead, IoBackEnd kind)
    : m_eager(eager), m_firstRun(std::min(firstRun, runSize)), m_quickRunSize(runSize),
      m_slowRunSize(slowRunSize), m_runsAhead(runsAhead),
      m_wakeEvery(std::max<std::size_t>(1, runsAhead / 2)), m_kind(kind),
      m_readers(std::move(readers)), m_walkReader(std::move(walkReader)),
      m_spinWorthIt(QThread::idealThreadCount() >= 2) { // the processors this process may use
    for (Pass& pass : m_passes) {
        pass.slots = std::make_unique<StartSlots>(std::max(runSize, slowRunSize) * runsAhead);
        pass.complete.reset(new std::atomic<std::uint64_t>[runsAhead]);
        for (std::size_t r = 0; r < runsAhead; ++r)
            pass.complete[r].store(0, std::memory_order_relaxed);
    }
    for (auto& reader : m_readers)
        m_threads.emplace_back([this, r = reader.get()] { work(*r); });
}

ReadAheadStartReader::~ReadAheadStartReader() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        for (Pass& pass : m_passes)
            pass.claiming = false;
    }
    signalWork();
    m_workReady.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

std::size_t ReadAheadStartReader::runStart(const Pass& pass, std::size_t run) const {
    return run == 0 ? 0 : m_firstRun + (run - 1) * pass.runSize;
}

std::size_t ReadAheadStartReader::runOf(const Pass& pass, std::size_t k) const {
    return k < m_firstRun ? 0 : 1 + (k - m_firstRun) / pass.runSize;
}

std::size_t ReadAheadStartReader::runCount(const Pass& pass) const {
    return pass.files.empty() ? 0 : runOf(pass, pass.files.size() - 1) + 1;
}

PreparedStart& ReadAheadStartReader::slot(Pass& pass, std::size_t run, std::size_t k) {
    return (*pass.slots)[(run % m_runsAhead) * pass.runSize + (k - runStart(pass, run))];
}

bool ReadAheadStartReader::claimable(const Pass& pass) const {
    return pass.claiming && pass.nextRun < runCount(pass) &&
           pass.nextRun < pass.heldRun.load(std::memory_order_acquire) + m_runsAhead;
}

ReadAheadStartReader::Pass* ReadAheadStartReader::passWithFreeRun() {
    if (claimable(current()))
        return &current();
    if (m_hasOffer && claimable(offered()))
        return &offered();
    return nullptr;
}

ReadAheadStartReader::Pass* ReadAheadStartReader::passToClaim() {
    if (!m_helpWanted.load(std::memory_order_relaxed) && m_inFlight >= m_eager)
        return nullptr;
    return passWithFreeRun();
}

void ReadAheadStartReader::readRun(StartRunReader& reader, Pass& pass, std::size_t run,
                                   bool slowReads, RecentHeaderTexts& recent) {
    const std::size_t first = runStart(pass, run);
    const std::size_t count = std::min(runStart(pass, run + 1), pass.files.size()) - first;
    const FileToOpen* files = pass.files.data() + first;
    PreparedStart* out = &slot(pass, run, first);
    const auto started = std::chrono::steady_clock::now();
    const long sleeps = SleepsSoFar();
    reader.read(pass.folder, *pass.entries, files, count, out, slowReads);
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
        PrepareStart(pass.preparer, *pass.listing, *pass.entries, files[j], out[j], recent);
}

void ReadAheadStartReader::noteSlowRead() {
    const std::uint64_t runs = m_runsRead.load(std::memory_order_relaxed);
    m_lastSlowRun.store(runs, std::memory_order_relaxed);
    if (runs - m_signWindowStart > kSignWindowRuns) {
        m_signWindowStart = runs;
        m_slowSigns = 0;
    }
    if (++m_slowSigns < kSlowSignsForHelp || m_helpWanted.load(std::memory_order_relaxed))
        return;
    m_helpWanted.store(true, std::memory_order_relaxed);
    if (m_idle > 0 && passWithFreeRun()) {
        m_waking = m_idle;
        m_workReady.notify_all();
    }
}

void ReadAheadStartReader::standDown() {
    const std::uint64_t runs = m_runsRead.load(std::memory_order_relaxed);
    if (!m_helpWanted.load(std::memory_order_relaxed) ||
        runs - m_lastSlowRun.load(std::memory_order_relaxed) <= kQuickRunsToStandDown)
        return;
    // The workers beyond the eager ones go back to sleep as their runs end (see passToClaim).
    m_helpWanted.store(false, std::memory_order_relaxed);
    m_slowSigns = 0;
    m_signWindowStart = runs;
}

void ReadAheadStartReader::wakeOne() {
    if (m_idle <= m_waking)
        return; // every idle worker has been woken already
    ++m_waking;
    m_workReady.notify_one();
}

void ReadAheadStartReader::wakeIfWorthIt() {
    if (passWithFreeRun() && (busy() < m_eager || m_helpWanted.load(std::memory_order_relaxed)))
        wakeOne();
}

bool ReadAheadStartReader::spinForWork(std::unique_lock<std::mutex>& lock,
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

void ReadAheadStartReader::signalWork() {
    m_workSignal.fetch_add(1, std::memory_order_release);
}

void ReadAheadStartReader::work(StartRunReader& reader) {
    RecentHeaderTexts recent; // this thread's own
    std::unique_lock lock(m_mutex);
    for (;;) {
        // A spinning worker is not idle: nobody needs to wake it.
        const auto spinUntil = std::chrono::steady_clock::now() + kSpinForWork;
        while (!m_quit && !passToClaim() && spinForWork(lock, spinUntil)) {
        }
        ++m_idle;
        while (!m_quit && !passToClaim()) {
            m_workReady.wait(lock);
            if (m_waking > 0)
                --m_waking;
        }
        --m_idle;
        if (m_quit)
            return;
        Pass& pass = *passToClaim();
        const std::size_t run = pass.nextRun++;
        ++pass.inFlight;
        ++m_inFlight;
        const bool slowReads = m_helpWanted.load(std::memory_order_relaxed);
        const std::uint64_t number = pass.base + run + 1;
        // Another idle worker takes the next run, if there is one, while fewer than the eager
        // ones are busy; the rest join only while the walk waits (slow reads: a cold cache).
        wakeIfWorthIt();
        lock.unlock();
        // The pass's files, entries, listing and preparer stay as they are until end() or
        // withdraw(), which wait for this run.
        readRun(reader, pass, run, slowReads, recent);
        pass.complete[run % m_runsAhead].store(number, std::memory_order_release);
        lock.lock();
        --pass.inFlight;
        --m_inFlight;
        if (m_walkWaiting.load(std::memory_order_relaxed))
            m_runDone.notify_all();
    }
}

std::optional<std::size_t> ReadAheadStartReader::takeRunForWalk(std::size_t run) {
    std::lock_guard lock(m_mutex);
    Pass& pass = current();
    if (!pass.claiming)
        return std::nullopt;
    std::optional<std::size_t> taken;
    if (pass.nextRun == run || claimable(pass))
        taken = pass.nextRun++; // the run wanted, when no worker has it yet, else one further on
    // The eager worker goes on with the runs after it meanwhile.
    if (claimable(pass) && busy() < m_eager)
        wakeOne();
    return taken;
}

void ReadAheadStartReader::setUp(Pass& pass, const DirectoryListing& listing,
                                 const FolderEntries& entries, std::vector<FileToOpen> files,
                                 const StartPreparer* preparer) {
    pass.folder = listing.nativeHandle();
    pass.listing = &listing;
    pass.entries = &entries;
    pass.preparer = preparer;
    // Slow reads are read in long runs, each asked for at once; quick ones in short runs,
    // which the walk and a worker share more evenly.
    pass.runSize = m_helpWanted.load(std::memory_order_relaxed) ? m_slowRunSize : m_quickRunSize;
    pass.files = std::move(files);
    pass.claiming = true;
    pass.nextRun = 0;
    pass.heldRun.store(0, std::memory_order_relaxed);
    pass.base = m_nextBase; // numbers never used before: no slot looks complete too early
    m_nextBase += runCount(pass) + 1;
    pass.slots->makeFirst(std::min(runCount(pass), m_runsAhead) * pass.runSize);
}

void ReadAheadStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                 std::vector<FileToOpen> files, const StartPreparer* preparer) {
    std::unique_lock lock(m_mutex);
    if (m_hasOffer) {
        const Pass& next = offered();
        if (next.listing == &listing && next.entries == &entries && next.preparer == preparer &&
            next.files == files) {
            // The pass offered: what the workers read of it is kept.
            m_hasOffer = false;
            m_current = 1 - m_current;
            signalWork();
            wakeIfWorthIt();
            return;
        }
        dropOffer(lock);
    }
    setUp(current(), listing, entries, std::move(files), preparer);
    signalWork();
    wakeIfWorthIt(); // that worker wakes the next when there is more
}

void ReadAheadStartReader::offer(const DirectoryListing& listing, const FolderEntries& entries,
                                 std::vector<FileToOpen> files, const StartPreparer* preparer) {
    std::unique_lock lock(m_mutex);
    if (m_hasOffer)
        dropOffer(lock);
    if (files.empty() || m_quit)
        return;
    setUp(offered(), listing, entries, std::move(files), preparer);
    m_hasOffer = true;
    signalWork();
    wakeIfWorthIt();
}

void ReadAheadStartReader::withdraw(const FolderEntries& entries) {
    std::unique_lock lock(m_mutex);
    if (m_hasOffer && offered().entries == &entries)
        dropOffer(lock);
}

void ReadAheadStartReader::dropOffer(std::unique_lock<std::mutex>& lock) {
    Pass& next = offered();
    next.claiming = false;
    m_walkWaiting.store(true, std::memory_order_relaxed);
    m_runDone.wait(lock, [&next] { return next.inFlight == 0; });
    m_walkWaiting.store(false, std::memory_order_relaxed);
    m_hasOffer = false;
    next.files.clear();
    next.listing = nullptr;
    next.entries = nullptr;
    next.preparer = nullptr;
    next.folder = -1;
}

PreparedStart& ReadAheadStartReader::take(std::size_t k) {
    Pass& pass = current(); // only the walk changes which pass is current
    const std::size_t run = runOf(pass, k);
    if (run != pass.heldRun.load(std::memory_order_relaxed)) {
        // The runs before this one are free for reading ahead (release: the walk is done with
        // their slots before a worker fills them again). An idle eager worker is woken only
        // every half of the runs ahead, so that a worker that keeps up is not woken per run.
        pass.heldRun.store(run, std::memory_order_release);
        signalWork();
        if (run % m_wakeEvery == 0) {
            std::lock_guard lock(m_mutex);
            if (claimable(pass) && busy() < m_eager)
                wakeOne();
        }
    }
    const std::uint64_t number = pass.base + run + 1;
    std::atomic<std::uint64_t>& complete = pass.complete[run % m_runsAhead];
    // While reads are quick, the walk reads runs itself instead of waiting for a worker: the
    // one it wants if no worker has it, else the next one nobody has taken.
    while (!m_helpWanted.load(std::memory_order_relaxed) &&
           complete.load(std::memory_order_acquire) != number) {
        const std::optional<std::size_t> own = takeRunForWalk(run);
        if (!own)
            break;
        readRun(*m_walkReader, pass, *own, false, m_walkRecent);
        pass.complete[*own % m_runsAhead].store(pass.base + *own + 1, std::memory_order_release);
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
        if (claimable(pass) && busy() < m_eager)
            wakeOne();
        // A long wait alone is no sign of slow reads: the worker may only have lost its
        // processor (to the window's own thread, say). Its run tells whether it slept.
        m_runDone.wait(lock, done);
        m_walkWaiting.store(false, std::memory_order_relaxed);
    }
    return slot(pass, run, k);
}

void ReadAheadStartReader::end() {
    std::unique_lock lock(m_mutex);
    Pass& pass = current();
    pass.claiming = false; // nothing more is started; what runs is waited for
    m_walkWaiting.store(true, std::memory_order_relaxed);
    m_runDone.wait(lock, [&pass] { return pass.inFlight == 0; });
    m_walkWaiting.store(false, std::memory_order_relaxed);
    pass.files.clear();
    pass.listing = nullptr;
    pass.entries = nullptr;
    pass.preparer = nullptr;
    pass.folder = -1;
}

std::unique_ptr<StartReader> MakeReadAheadStartReader() {
    // Warm, the walk and one worker share runs of 16 (after a first run of 4, so that the walk
    // soon has a folder's first files), one on each processor; cold, the walk waits and all
    // eight workers read runs of 32, each run's starts asked for at once.
    constexpr std::size_t kWorkers = 8, kEager = 1, kFirstRun = 4, kRun = 16, kSlowRun = 32,
                          kAhead = 16;
    std::vector<std::unique_ptr<StartRunReader>> readers;
    for (std::size_t w = 0; w < kWorkers; ++w)
        readers.push_back(std::make_unique<CallRunReader>());
    return std::make_unique<ReadAheadStartReader>(
        std::move(readers), std::make_unique<CallRunReader>(), kEager, kFirstRun, kRun, kSlowRun,
        kAhead, IoBackEnd::Threads);
}
