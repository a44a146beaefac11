/*
 * Runs one search on a worker thread and forwards every sink call to the window as a queued call
 * on the window's receiver object, so the calls run on the receiver's thread in the order they
 * were posted. TThread1 owns a SearchRun that reports to its WindowSink. run executes the search
 * and then posts a CompletionNotice carrying the worker's thread id. Found batches travel in row
 * vectors taken from a shared pool and given back once the window has consumed them, so their
 * capacity is reused from one batch to the next.
 */
#include "TThread1.h"

#include <QCoreApplication>

QEvent::Type CompletionNotice::eventType() {
    // A function-local static is initialised once, even when several threads get here together, so
    // registerEventType runs a single time and every notice carries the same type.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

TThread1::TThread1(const SearchCriteria& criteria, SearchRunWindow* window)
    : m_window(window), m_sink(window), m_run(criteria, m_sink) {}

void TThread1::run() {
    // Returns when the search ends or after requestStop.
    m_run.execute();
    // The last act; the window waits for this thread before it goes, so it is still there.
    QCoreApplication::postEvent(m_window->receiver(),
                                new CompletionNotice(QThread::currentThreadId()));
}

WindowSink::WindowSink(SearchRunWindow* window) : m_window(window) {}

void WindowSink::begin() {
    // The lambda captures only the window pointer, not the sink, so the queued call does not
    // depend on the sink.
    QMetaObject::invokeMethod(
        m_window->receiver(), [window = m_window] { window->searchBegun(); }, Qt::QueuedConnection);
}

RowVectorPool::Rows RowVectorPool::take() {
    std::lock_guard lock(m_mutex);
    // With no spare vector, the result has no capacity and the caller's reserve allocates.
    if (m_spare.empty())
        return {};
    Rows rows = std::move(m_spare.back());
    m_spare.pop_back();
    return rows;
}

void RowVectorPool::giveBack(Rows&& rows) {
    constexpr std::size_t kMostKept = 4; // batches on their way at once, as a rule
    // clear keeps the capacity, and that capacity is what the pool exists to reuse.
    rows.clear();
    // A vector with no capacity has nothing worth keeping.
    if (rows.capacity() == 0)
        return;
    std::lock_guard lock(m_mutex);
    // Once four vectors are kept, further ones are dropped here and their memory is freed.
    if (m_spare.size() < kMostKept)
        m_spare.push_back(std::move(rows));
}

void WindowSink::found(std::vector<FoundFile>&& batch) {
    // The raw dates are run through the worker's memo before the rows are handed over, so the
    // window receives them ready.
    RowVectorPool::Rows rows = m_rowVectors->take();
    rows.reserve(batch.size());
    for (FoundFile& file : batch) {
        file.DateModifiedRaw = m_readBack(file.DateModifiedRaw);
        file.LogFileDateRaw = m_readBack(file.LogFileDateRaw);
        rows.push_back(std::move(file));
    }
    QMetaObject::invokeMethod(
        m_window->receiver(),
        [window = m_window, rows = std::move(rows), pool = m_rowVectors]() mutable {
            window->rowsFound(std::move(rows));
            pool->giveBack(std::move(rows)); // the rows are the table's now; the room is not
        },
        Qt::QueuedConnection);
}

void WindowSink::progress(const QString& line) {
    QMetaObject::invokeMethod(
        m_window->receiver(), [window = m_window, line] { window->progressShown(line); },
        Qt::QueuedConnection);
}

void WindowSink::finished(const QString& finalLine, const SearchCounts&) {
    QMetaObject::invokeMethod(
        m_window->receiver(), [window = m_window, finalLine] { window->searchFinished(finalLine); },
        Qt::QueuedConnection);
}
