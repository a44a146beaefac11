#pragma once

#include "CliStream.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

struct FileDetails;

// One file's details as one JSON object on one line, ended by a line end. Texts are escaped as
// the --json rows are; a path that is not UTF-8 also gives its exact bytes as pathBytes (base64).
QByteArray DetailsJsonLine(const FileDetails& details);

// quendal-scan --details FILE...: one JSON object per file, in the order given. A file that
// cannot be read, or changed while it was read, is reported on err and the others are still
// done. Returns Completed, or Failed when a file could not be read or the output could not be
// written.
int RunDetailsCommand(const QStringList& files, CliStream& out, CliStream& err);
// The same with each regular file analysed by analyze, where the first form tells an archive's
// details or a plain file's by the name.
int RunDetailsCommand(const QStringList& files, CliStream& out, CliStream& err,
                      const std::function<FileDetails(const QString& path)>& analyze);
