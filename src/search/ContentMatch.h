#pragma once

#include "common/SearchCriteria.h"
#include "platform/DirectoryListing.h"

#include <QString>

// Whether the candidate file name of the open folder holds ContainingText, looking into the
// file, its companion log file or both as InWhat says. Raises FileAccessError when a file it
// must read cannot be read.
bool ContentTest(const SearchCriteria& criteria, const DirectoryListing& folder,
                 const QString& name);
// The same, reading pieceBytes at a time (the first form reads kContentPieceBytes).
bool ContentTest(const SearchCriteria& criteria, const DirectoryListing& folder,
                 const QString& name, qint64 pieceBytes);
