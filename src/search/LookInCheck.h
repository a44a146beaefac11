#pragma once

#include <QString>
#include <optional>

// Whether a search of the look-in folder can start. The honest test is to open the folder as
// the walk will: the answer is the system's message ("No such file or directory", "Not a
// directory", "Permission denied") when that fails, and nothing when it succeeds.
std::optional<QString> CannotSearchReason(const QString& folder);

// The warning for a folder that cannot be searched: Cannot search "FOLDER": REASON.
QString CannotSearchMessage(const QString& folder, const QString& reason);
