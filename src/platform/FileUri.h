#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// file:// addresses of local files, made from the exact bytes of their names: every byte that
// may not stand as it is in a URI path (blanks, '%', '#', '?', bytes of 80 and above, ...) is
// percent-encoded, so a name that is not UTF-8 reaches the receiver unchanged.

// The address of one absolute path, e.g. file:///home/a/my%20tree.ged.
QByteArray FileUri(const QString& absolutePath);

// A text/uri-list: each path's address, each line ended by CR LF.
QByteArray FileUriList(const QStringList& absolutePaths);
