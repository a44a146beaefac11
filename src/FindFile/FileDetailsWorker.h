#pragma once

#include "gedcom/FileDetails.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(FileDetails)

// Works out files' details on a thread of its own, one at a time. The caller never waits: a
// request returns at once with its ticket, and the answer arrives later as a signal carrying
// that ticket. Only the latest request counts: a newer one (or cancel) stops the one being
// worked on at its next read and drops the ones still waiting, so no stale answer is sent.
class FileDetailsWorker : public QObject {
    Q_OBJECT
public:
    // superseded() turns true once the request is no longer the latest; an analysis should then
    // end soon, its answer is dropped anyway. Raises FileAccessError when the file cannot be read.
    using Analyzer =
        std::function<FileDetails(const QString& path, const std::function<bool()>& superseded)>;

    // The default analyzer reads the file whole (AnalyzeFileDetails) and stops reading when
    // superseded.
    explicit FileDetailsWorker(Analyzer analyzer = {}, QObject* parent = nullptr);
    // Stops the current analysis and waits for the thread, which ends at the analysis' next read.
    ~FileDetailsWorker() override;

    quint64 request(const QString& path);
    // No answer is wanted any more for any request made so far.
    void cancel();

    static Analyzer fileAnalyzer();

Q_SIGNALS:
    void detailsReady(quint64 ticket, const FileDetails& details);
    void detailsFailed(quint64 ticket, const QString& path, const QString& reason);

private:
    Analyzer analyzer_;
    QThread thread_;
    QObject* job_ = nullptr; // lives on thread_; the requests run as its queued calls
    std::shared_ptr<std::atomic<quint64>> latest_;
    quint64 nextTicket_ = 0;
};
