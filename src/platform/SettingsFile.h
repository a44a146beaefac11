#pragma once

#include "FileCalls.h"

#include <QByteArray>
#include <QString>

// Reading a settings file whole and replacing it in one step, every call checked.

// A settings file is small; one larger than this is taken for something that is not ours.
constexpr qint64 kSettingsFileLimit = 16 * 1024 * 1024;

struct SettingsFileRead {
    enum class Outcome { Read, Missing, Unreadable };
    Outcome outcome = Outcome::Missing;
    QByteArray bytes;
    QString problem; // for Unreadable: 'cannot read "PATH": REASON' or '"PATH" is not a
                     // regular file'
};

// The whole file, or why it could not be read whole. A file that is not there (or whose folder
// is not there) is Missing, not Unreadable; what is not a regular file (a FIFO, a device, a
// folder) is Unreadable, and is never read.
SettingsFileRead ReadSettingsFile(FileCalls& calls, const QString& path);

// Writes the bytes to a new file beside `path` and renames it over `path`. On any failure
// before the rename the previous file is left as it was and the new file is removed; false,
// with 'cannot write "PATH": REASON' in problem. A symbolic link is written through: the new
// file goes beside the file it leads to and replaces that, so the link stays. The new file
// keeps the old one's permissions, or gets newFilePermissions (less the umask's) when there
// was none. What is not a regular file is never written over: false, with '"PATH" is not a
// regular file'.
bool ReplaceSettingsFile(FileCalls& calls, const QString& path, const QByteArray& bytes,
                         QString& problem, unsigned newFilePermissions = 0600);

// The name of a temporary file of an unfinished save: ".NAME.XXXXXX.tmp" beside the file.
bool IsSettingsTempName(const QString& fileName, const QString& settingsFileName);

// Removes what interrupted saves of `path` left behind, and only that. Returns how many could
// not be removed; each of them is described in problems.
int RemoveLeftoverTempFiles(FileCalls& calls, const QString& path, QStringList& problems);
