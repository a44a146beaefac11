#pragma once

#include "gedcom/FileDetails.h"

#include <QString>

// A file's details as the plain text that the details pane shows, one fact a line, then the
// header lines. The same facts as quendal-scan --details prints.
QString FileDetailsText(const FileDetails& details);
