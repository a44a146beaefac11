#pragma once

#include "CliStream.h"

#include <QStringList>

// quendal-scan --header FILE...: one line per file, its path and the Type, BOM, Program, Dest
// and Char of its header, tab-separated and escaped as TSV rows are. Returns the exit status:
// Completed, or Failed when a file could not be analysed or the output could not be written.
int RunHeaderCommand(const QStringList& files, CliStream& out, CliStream& err);
