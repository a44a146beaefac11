#pragma once

#include <QString>
#include <QStringList>
#include <string_view>

// The file masks and extension exclusions that a Type text stands for.
struct TypeMasks {
    QStringList masks; // in listing order; empty means no file is listed
    bool excludeGed = false;
    bool excludeTvx = false;
};

TypeMasks DeriveTypeMasks(const QString& typeText);

// Wildcard match of a file name: "*" any run, "?" any one character, letters without regard to
// case; "*.*" matches every name, with or without an extension.
bool MatchesMask(QStringView name, QStringView mask);

// The same match on bytes, for a name and a mask made of ASCII characters only: upper-casing
// maps ASCII to ASCII and no other character to an ASCII letter's upper case... except a few
// (such as the long s), so a name with any other character must be matched as text.
bool MatchesMaskAscii(std::string_view name, std::string_view mask);
