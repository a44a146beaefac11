#pragma once

#include "platform/DirectoryListing.h"

#include <QString>

// No file is read beyond this many bytes.
constexpr qint64 kWholeTextReadLimit = 33554432; // 32 MiB

// The file's text, at most its first 32 MiB, decoded by its byte-order mark (UTF-16 LE or BE,
// UTF-8 with each ill-formed part replaced by U+FFFD) or as Windows-1252 without one. Raises
// FileAccessError when the file cannot be opened or read.
QString ReadWholeText(const QString& path);
// The same for name in the open folder, read relative to it.
QString ReadWholeText(const DirectoryListing& folder, const QString& name);
