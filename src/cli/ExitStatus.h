#pragma once

// The exit statuses of quendal-scan, one table for the help text, the README and the code.
namespace ExitStatus {
constexpr int Completed = 0;     // the search or the header analysis completed
constexpr int Failed = 1;        // could not run, a file could not be analysed, a write error
constexpr int BadUsage = 2;      // the command line was wrong
constexpr int Interrupted = 130; // stopped by a request; the signal's own status replaces it

// The status of a run ended by a signal, as shells report it: 130 SIGINT, 143 SIGTERM, 129 SIGHUP.
constexpr int AfterSignal(int signalNumber) {
    return 128 + signalNumber;
}
} // namespace ExitStatus
