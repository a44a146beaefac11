/*
 * Analyzes files off the UI thread. request advances a ticket, stores it as the latest in a shared
 * atomic, and queues a job onto a helper object that lives on the worker's own thread. The job
 * runs the analyzer with a superseded test comparing the latest ticket with its own. It emits
 * detailsReady or detailsFailed only while its ticket is still the latest. cancel just advances
 * the latest ticket, which turns every queued or running job into a superseded one.
 */
#include "FileDetailsWorker.h"

#include "common/FileErrors.h"
#include "gedzip/GedzipArchive.h"
#include "gedzip/GedzipDetails.h"
#include "platform/ByteSource.h"
#include "platform/SequentialFile.h"

#include <limits>

namespace {

// A file read that ends early once its request is superseded.
class SupersedableSource : public ByteSource {
public:
    SupersedableSource(ByteSource& inner, const std::function<bool()>& superseded)
        : inner_(inner), superseded_(superseded) {}
    qint64 read(char* buffer, qint64 capacity) override {
        // Once the request is superseded, each read yields no bytes, which cuts the analysis
        // short.
        return superseded_() ? 0 : inner_.read(buffer, capacity);
    }
    qint64 expectedSize() const override { return inner_.expectedSize(); }

private:
    ByteSource& inner_;
    // Held by reference, so the function must outlive the source; in fileAnalyzer it is the
    // caller's function, which lives through the whole analysis.
    const std::function<bool()>& superseded_;
};

} // namespace

FileDetailsWorker::Analyzer FileDetailsWorker::fileAnalyzer() {
    return [](const QString& path, const std::function<bool()>& superseded) {
        if (IsGedzipName(path))
            return AnalyzeGedzipDetails(path, superseded);
        SequentialFile file(path, std::numeric_limits<qint64>::max());
        SupersedableSource source(file, superseded);
        return AnalyzeFileDetails(source, path);
    };
}

FileDetailsWorker::FileDetailsWorker(Analyzer analyzer, QObject* parent)
    : QObject(parent), analyzer_(analyzer ? std::move(analyzer) : fileAnalyzer()),
      latest_(std::make_shared<std::atomic<quint64>>(0)) {
    qRegisterMetaType<FileDetails>();
    job_ = new QObject;
    job_->moveToThread(&thread_);
    // job_ has no parent, so it is deleted on its own thread once that thread finishes.
    connect(&thread_, &QThread::finished, job_, &QObject::deleteLater);
    thread_.setObjectName(QStringLiteral("file details"));
    thread_.start();
}

FileDetailsWorker::~FileDetailsWorker() {
    cancel();
    thread_.quit();
    thread_.wait();
}

void FileDetailsWorker::cancel() {
    // Moving the latest ticket past every ticket issued so far makes all outstanding jobs
    // superseded. For example, after tickets 1 to 3, the latest becomes 4.
    latest_->store(++nextTicket_);
}

quint64 FileDetailsWorker::request(const QString& path) {
    const quint64 ticket = ++nextTicket_;
    latest_->store(ticket);
    // Runs on the thread; this object outlives it, as the destructor waits for the thread.
    QMetaObject::invokeMethod(
        job_,
        [this, ticket, path, latest = latest_, analyzer = analyzer_] {
            // The job holds its own copies of the shared atomic and the analyzer; the test
            // compares the latest ticket with this job's ticket.
            const std::function<bool()> superseded = [&] { return latest->load() != ticket; };
            if (superseded())
                return;
            try {
                FileDetails details = analyzer(path, superseded);
                // Checked again after the analysis, because a newer request or cancel may have
                // arrived while it ran.
                if (!superseded())
                    Q_EMIT detailsReady(ticket, details);
            } catch (const FileAccessError& error) {
                if (!superseded())
                    Q_EMIT detailsFailed(ticket, path, error.reason());
            }
        },
        Qt::QueuedConnection);
    return ticket;
}
