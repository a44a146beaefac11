#pragma once

#include <QMimeData>
#include <QStringList>
#include <memory>

// What a copy or a drag of found files carries: the full paths as text, one per line (bytes
// that are not UTF-8 shown as U+FFFD), and as text/uri-list, byte-exact for any name.
std::unique_ptr<QMimeData> FilePathsMimeData(const QStringList& absolutePaths);

// The formats FilePathsMimeData holds.
QStringList FilePathsMimeTypes();
