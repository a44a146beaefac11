/*
 * Owns the pointer to the one search thread a window runs: starts it, passes stop requests on, and
 * forgets it once the window has handled the completion notice.
 */
#include "SearchWorkerControl.h"

#include "TThread1.h"

SearchWorkerControl::~SearchWorkerControl() {
    if (m_worker) {
        m_worker->requestStop();
        m_worker->wait();
    }
}

bool SearchWorkerControl::start(const SearchCriteria& criteria, SearchRunWindow* window) {
    if (running())
        return false;
    auto* worker = new TThread1(criteria, window);
    // The thread frees itself when it ends, and the QPointer then reads null.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_worker = worker;
    worker->start(QThread::HighPriority); // one step above normal
    return true;
}

void SearchWorkerControl::requestStop() {
    if (m_worker)
        m_worker->requestStop();
}

void SearchWorkerControl::completed() {
    m_worker.clear();
}

bool SearchWorkerControl::wait(QDeadlineTimer deadline) {
    return !m_worker || m_worker->wait(deadline);
}

QThread* SearchWorkerControl::thread() const {
    return m_worker.data();
}
