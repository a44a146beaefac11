#pragma once

#include <QStringList>

// Moves text to the top of a recent-entry list as the window does at the end of a run: a text
// equal to an entry (upper-cased) replaces it, a new one is pushed on, at most 10 entries stay.
// A text of blanks and control characters only leaves the list unchanged.
void UpdateRecentList(QStringList& entries, const QString& text);

constexpr int kRecentListCapacity = 10;
