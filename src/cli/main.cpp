#include "CliStream.h"
#include "CommandLine.h"
#include "DetailsCommand.h"
#include "ExitStatus.h"
#include "HeaderCommand.h"
#include "ScanCommand.h"
#include "StopSignals.h"
#include "platform/FailureReport.h"
#include "platform/NativePath.h"
#include "platform/ProgramVersion.h"
#include "search/SearchRun.h"

#include "platform/LocalTimeZone.h"
#include "platform/ProcessSpawn.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#ifndef Q_OS_WIN
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {
constexpr int kStdoutFd = 1;
constexpr int kStderrFd = 2;

bool IsTerminal(int fd) {
#ifdef Q_OS_WIN
    Q_UNUSED(fd);
    return false;
#else
    return ::isatty(fd) == 1;
#endif
}

// Whether the descriptor is closed: asked before anything is opened, which would take its number.
bool IsClosed(int fd) {
#ifdef Q_OS_WIN
    Q_UNUSED(fd);
    return false;
#else
    return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF;
#endif
}
} // namespace

int main(int argc, char* argv[]) {
    const bool stdoutClosed = IsClosed(kStdoutFd);
    PinLocalTimeZone();
    RaiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    InstallFailureReporter(ProgramVersion(), {});

    // Unbuffered: CliStream buffers itself and must see each write's result.
    QFile stdoutFile, stderrFile;
    stdoutFile.open(kStdoutFd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle);
    stderrFile.open(kStderrFd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                    QFileDevice::DontCloseHandle);
    CliStream out(stdoutFile, IsTerminal(kStdoutFd));
    CliStream err(stderrFile, IsTerminal(kStderrFd));
    if (stdoutClosed) {
        err << "quendal-scan: standard output is closed\n";
        return ExitStatus::Failed;
    }

    // Arguments are taken as bytes so that file names that are not UTF-8 still name their file.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << DecodeNativePath(QByteArrayView(argv[i]));

    QString error;
    const std::optional<CommandLine> line = ParseCommandLine(args, error);
    if (!line) {
        err << "quendal-scan: " << error << '\n'
            << "Try 'quendal-scan --help' for the options and exit statuses.\n";
        return ExitStatus::BadUsage;
    }
    switch (line->mode) {
    case CommandLine::Mode::Help:
        out.write(UsageText().toUtf8());
        if (out.flush())
            return ExitStatus::Completed;
        err << "quendal-scan: cannot write the help: " << out.errorString() << '\n';
        return ExitStatus::Failed;
    case CommandLine::Mode::Header:
        return RunHeaderCommand(line->headerFiles, out, err);
    case CommandLine::Mode::Details:
        return RunDetailsCommand(line->detailsFiles, out, err);
    case CommandLine::Mode::Scan:
        break;
    }
    // Until the run takes over, a signal is kept here; the run then starts stopped.
    std::atomic<bool> stopBeforeRun{false};
    StopSignalTarget().store(&stopBeforeRun);
    InstallStopSignals();
    int status = RunScanCommand(line->scan, out, err, err.isTerminal(), &StopSignalTarget());
    if (status == ExitStatus::Interrupted && CaughtStopSignal() != 0)
        status = ExitStatus::AfterSignal(CaughtStopSignal());
    if (RunningWalksLetGo().load() > 0) {
        // A walk stuck in the kernel still runs: end without the static destructors it might
        // still be using. Everything written has been flushed by the run's end.
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
