#pragma once

#include <QString>

// Letters (upper, lower, title, modifier, other) and decimal digits, per UTF-16 code unit.
bool IsWordCharacter(QChar c);

struct TextSearchOptions {
    bool matchCase = false;
    bool wholeWord = false;
};

// Searches text, up to its first NUL, for needle exactly as typed. Stops at the first match.
bool TextContains(QStringView text, QStringView needle, TextSearchOptions options);
