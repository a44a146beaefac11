#pragma once

#include "common/SearchCriteria.h"

#include <QDeadlineTimer>
#include <QPointer>

class QThread;
class SearchRunWindow;
class TThread1;

// The one search a window runs at a time: starts its worker, asks it to stop, and when the
// window goes, stops it and waits for it, so nothing the worker does outlives the window. The
// worker releases itself once it has ended; a search counts as running until the window has
// handled its completion notice.
class SearchWorkerControl {
public:
    SearchWorkerControl() = default;
    SearchWorkerControl(const SearchWorkerControl&) = delete;
    SearchWorkerControl& operator=(const SearchWorkerControl&) = delete;
    // Stops a search still running and waits for its worker: it never waits for the window, so
    // it winds down within one file. What it posted meanwhile goes with the window, unhandled.
    ~SearchWorkerControl();

    // Starts a search whose calls are posted to window; nothing when one still runs.
    bool start(const SearchCriteria& criteria, SearchRunWindow* window);
    void requestStop();
    // The window has handled the completion notice: the search is over.
    void completed();
    bool running() const { return !m_worker.isNull(); }
    // Waits for the worker's thread to end; true when no search runs or it ended in time.
    bool wait(QDeadlineTimer deadline);
    // The running search's thread, null when none runs.
    QThread* thread() const;

private:
    QPointer<TThread1> m_worker;
};
