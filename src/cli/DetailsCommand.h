#pragma once

#include "CliStream.h"

#include <QByteArray>
#include <QStringList>

struct FileDetails;

// One file's details as one JSON object on one line, ended by a line end. Texts are escaped as
// the --json rows are; a path that is not UTF-8 also gives its exact bytes as pathBytes (base64).
QByteArray DetailsJsonLine(const FileDetails& details);

// quendal-scan --details FILE...: one JSON object per file, in the order given. A file that
// cannot be read is reported on err and the others are still done. Returns Completed, or Failed
// when a file could not be read or the output could not be written.
int RunDetailsCommand(const QStringList& files, CliStream& out, CliStream& err);
