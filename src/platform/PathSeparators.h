#pragma once

#include <QString>

// The path separator of the platform.
QChar PathSeparator();

// The look-in text with its final separator: appended unless the text already ends with one
// (or, where paths have drive letters, with a drive colon).
QString WithFinalSeparator(const QString& lookIn);
