#pragma once

#include <atomic>

// SIGINT, SIGTERM and SIGHUP ask the live search to stop: it ends after the row being written,
// with its "Search cancelled" line, and the program's status tells which signal it was.
// A signal handler can reach nothing but process-wide atomics, hence the two kept here.

// Installs the handlers (restarting interrupted system calls, so a row being written is finished).
void InstallStopSignals();

// Where the handlers put the stop request: the live run's stop flag, or null between runs.
std::atomic<std::atomic<bool>*>& StopSignalTarget();

// The number of the last stop signal received, 0 when none came.
int CaughtStopSignal();
