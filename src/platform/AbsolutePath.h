#pragma once

#include <QString>

// The path made absolute against the current folder, the name's bytes kept exactly: a
// relative path such as "-rf/smith.ged" must never reach another program, where it would
// read as an option. An absolute path is returned as it is.
QString AbsolutePath(const QString& path);
