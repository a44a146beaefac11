#pragma once

#include "CliStream.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// What a per-file command raises for a path that names no regular file; KIND as
// NonRegularKind names it.
struct NotARegularFile {
    QString kind;
};

// The loop of the commands that take files one by one (--header, --details): each file's output
// is written in the order given; a file that cannot be read is reported on err as
// "quendal-scan: cannot VERB PATH: REASON" (or, for NotARegularFile, "quendal-scan: PATH: not a
// regular file (KIND)"; for FileChangedError, "quendal-scan: PATH: file changed while being
// read") and the others are still done; a failed write of the results ends the loop. Returns
// Completed, or Failed when a file or the output failed.
int RunPerFileCommand(const QStringList& files, CliStream& out, CliStream& err, const char* verb,
                      const std::function<QByteArray(const QString& path)>& outputFor);
