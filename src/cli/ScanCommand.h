#pragma once

#include "CliStream.h"
#include "ScanOptions.h"
#include "search/FolderWalk.h"

#include <QStringList>
#include <atomic>
#include <optional>

// Searches as the window would and prints one row per accepted file to out, the progress
// (when showProgress) and the final status line to err. stopFlag receives the run's stop
// request so that a signal handler can set it; when the flag it held before is already set,
// the run is stopped from the start. A failed write to out stops the run.
// Returns ExitStatus::Completed, ExitStatus::Failed when the folder cannot be searched (the
// reason on err, no run) or after a write error, or
// ExitStatus::Interrupted when the run was stopped by its stop request. clock paces the progress
// line (a steady clock when empty).
int RunScanCommand(const ScanOptions& options, CliStream& out, CliStream& err, bool showProgress,
                   std::atomic<std::atomic<bool>*>* stopFlag = nullptr,
                   FolderWalk::Clock clock = {});
