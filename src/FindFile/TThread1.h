#pragma once

#include "SearchRun.h"
#include "SearchSink.h"

#include "FileNameListModel.h"

#include <QEvent>
#include <QLocale>
#include <QThread>

class TFindFileForm;

// The worker's completion notice: the first user event number plus 8, carrying its thread id.
class CompletionNotice : public QEvent {
public:
    static constexpr QEvent::Type kType = QEvent::Type(QEvent::User + 8);
    explicit CompletionNotice(Qt::HANDLE threadId) : QEvent(kType), m_threadId(threadId) {}
    Qt::HANDLE threadId() const { return m_threadId; }

private:
    Qt::HANDLE m_threadId;
};

// The window's side of a run, called on the worker. Everything is posted to the window as a
// queued call and the worker goes on at once; the window carries the calls out in the order they
// were posted. The cell texts of the rows are made here, so the window only has to take them.
class WindowSink : public SearchSink {
public:
    explicit WindowSink(TFindFileForm* form);

    void begin() override;
    void found(std::vector<FoundFile>&& batch) override;
    void progress(const QString& line) override;
    // The window shows only how many were passed over, in the final status line.
    void skipped(const QString&, const QString&) override {}
    void finished(const QString& finalLine, const SearchCounts& counts) override;

private:
    TFindFileForm* m_form; // posted to only: the window waits for the worker before it goes
    QLocale m_numberLocale;
};

// The search worker: runs one search and releases itself at its end.
class TThread1 : public QThread {
    Q_OBJECT
public:
    TThread1(const SearchCriteria& criteria, TFindFileForm* form);

    void requestStop() { m_run.requestStop(); }

protected:
    void run() override; // Execute

private:
    TFindFileForm* m_form;
    WindowSink m_sink;
    SearchRun m_run;
};
