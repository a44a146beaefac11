#pragma once

#include "SearchRunWindow.h"
#include "results/RawNumbers.h"
#include "search/SearchRun.h"
#include "search/SearchSink.h"

#include <QEvent>
#include <QThread>
#include <memory>
#include <mutex>
#include <vector>

// The worker's completion notice, carrying its thread id; its event type is registered once.
class CompletionNotice : public QEvent {
public:
    explicit CompletionNotice(Qt::HANDLE threadId) : QEvent(eventType()), m_threadId(threadId) {}
    static QEvent::Type eventType();
    Qt::HANDLE threadId() const { return m_threadId; }

private:
    Qt::HANDLE m_threadId;
};

// Row vectors going back and forth between the search thread, which fills them, and the window,
// which empties them: a batch's memory made on one thread and freed on the other went back to
// the system and was faulted in afresh for every batch.
class RowVectorPool {
public:
    using Rows = std::vector<FoundFile>;
    // An emptied vector given back earlier, else a new one.
    Rows take();
    // Keeps an emptied vector (a few at most) for take.
    void giveBack(Rows&& rows);

private:
    std::mutex m_mutex;
    std::vector<Rows> m_spare;
};

// The window's side of a run, called on the worker. Everything is posted to the window as a
// queued call and the worker goes on at once; the window carries the calls out in the order they
// were posted. The cell texts of the rows are made here, so the window only has to take them.
class WindowSink : public SearchSink {
public:
    explicit WindowSink(SearchRunWindow* window);

    void begin() override;
    void found(std::vector<FoundFile>&& batch) override;
    void progress(const QString& line) override;
    // The window shows only how many were passed over, in the final status line.
    void skipped(const QString&, const QString&) override {}
    void finished(const QString& finalLine, const SearchCounts& counts) override;

private:
    SearchRunWindow* m_window; // posted to only: the window waits for the worker before it goes
    std::shared_ptr<RowVectorPool> m_rowVectors = std::make_shared<RowVectorPool>();
    ReadBackMemo m_readBack; // the worker's own
};

// The search worker: runs one search and releases itself at its end.
class TThread1 : public QThread {
    Q_OBJECT
public:
    TThread1(const SearchCriteria& criteria, SearchRunWindow* window);

    void requestStop() { m_run.requestStop(); }

protected:
    void run() override; // Execute

private:
    SearchRunWindow* m_window;
    WindowSink m_sink;
    SearchRun m_run;
};
