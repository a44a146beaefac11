#include "ScanCommand.h"

#include "ExitStatus.h"
#include "platform/PathSeparators.h"
#include "search/FolderWalk.h"
#include "search/LookInCheck.h"
#include "search/SearchRun.h"

namespace {
// Rows go to stdout as their batches arrive; status lines to stderr, as the window's status line.
class CliSink : public SearchSink {
public:
    CliSink(RowFormat format, CliStream& out, CliStream& err, bool showProgress)
        : m_format(format), m_writer(format, out.isTerminal()), m_out(out), m_err(err),
          m_showProgress(showProgress) {}
    // A write that fails stops the run through this flag.
    void stopOnWriteError(std::atomic<bool>& stop) { m_stop = &stop; }

    void begin() override {
        m_out.write(RowFormatHeader(m_format));
        checkOutput();
    }
    void found(std::vector<FoundFile>&& batch) override {
        // The whole batch in one buffer, written at once.
        m_batchBytes.resize(0);
        for (const FoundFile& row : batch)
            m_writer.append(m_batchBytes, row);
        m_out.write(m_batchBytes);
        m_out.flush();
        checkOutput();
    }
    void progress(const QString& line) override {
        if (!m_showProgress)
            return;
        m_err << '\r' << line << "\x1b[K";
        m_err.flush();
        m_progressShown = true;
    }
    // As it happens, on its own line, as fd and ripgrep report what they could not read.
    void skipped(const QString& path, const QString& reason) override {
        if (m_progressShown)
            m_err << "\r\x1b[K";
        m_err << "quendal-scan: " << path << ": " << reason << '\n';
        m_err.flush();
    }
    void finished(const QString& finalLine, const SearchCounts&) override {
        m_out.flush();
        checkOutput();
        if (m_progressShown)
            m_err << "\r\x1b[K";
        m_err << finalLine << '\n';
        m_err.flush();
    }

private:
    void checkOutput() {
        if (m_out.failed() && m_stop)
            m_stop->store(true);
    }

    RowFormat m_format;
    RowWriter m_writer;
    QByteArray m_batchBytes; // kept between batches for its room
    CliStream& m_out;
    CliStream& m_err;
    bool m_showProgress;
    bool m_progressShown = false;
    std::atomic<bool>* m_stop = nullptr;
};
} // namespace

int RunScanCommand(const ScanOptions& options, CliStream& out, CliStream& err, bool showProgress,
                   std::atomic<std::atomic<bool>*>* stopFlag, FolderWalk::Clock clock) {
    if (const auto reason = CannotSearchReason(options.criteria.LookIn)) {
        // Named as typed, without the separator that the options appended.
        QString folder = options.criteria.LookIn;
        if (folder.size() > 1 && folder.endsWith(PathSeparator()))
            folder.chop(1);
        err << CannotSearchMessage(folder, *reason) << '\n';
        err.flush();
        return ExitStatus::Failed;
    }
    CliSink sink(options.format, out, err, showProgress);
    SearchRun run(options.criteria, sink, std::move(clock));
    // Small batches: rows reach a pipe soon, and a failed write stops the run soon.
    run.setBatchLimits({.maxRows = 64, .intervalMs = 100});
    run.setIoBackEnd(options.io);
    sink.stopOnWriteError(run.stopFlag());
    // A stop asked of the flag that was there before the run (a signal that came early)
    // carries over to the run.
    if (stopFlag) {
        const std::atomic<bool>* before = stopFlag->exchange(&run.stopFlag());
        if (before && before->load())
            run.requestStop();
    }
    run.execute();
    if (stopFlag)
        stopFlag->store(nullptr);
    if (!out.flush()) {
        err << "quendal-scan: cannot write the results: " << out.errorString() << '\n';
        err.flush();
        return ExitStatus::Failed;
    }
    if (run.counts().stopped)
        return ExitStatus::Interrupted;
    return err.flush() ? ExitStatus::Completed : ExitStatus::Failed;
}
