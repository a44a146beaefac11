/*
 * Moves text to the front of a recent list by shifting each entry above its old place down one
 * slot, or every entry when it is new, keeping at most kRecentListCapacity entries.
 */
#include "RecentList.h"

#include "common/TextHelpers.h"

void UpdateRecentList(QStringList& entries, const QString& text) {
    if (TrimBlanksAndControls(text).isEmpty())
        return;
    const QString upper = UpperCodeUnits(text);
    qsizetype pos = entries.size();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (UpperCodeUnits(entries[i]) == upper) {
            pos = i;
            break;
        }
    }
    if (pos == entries.size() && entries.size() < kRecentListCapacity)
        entries.append(QString());
    // Example: ["a","b","c"] with "B" gives pos 1, so "a" moves to slot 1 and "B" then takes slot
    // 0, giving ["B","a","c"].
    for (qsizetype k = qMin(pos, qsizetype(entries.size())) - 1; k >= 0; --k) {
        if (k + 1 < kRecentListCapacity && k + 1 < entries.size())
            entries[k + 1] = entries[k];
    }
    if (entries.isEmpty())
        entries.append(QString());
    entries[0] = text;
    while (entries.size() > kRecentListCapacity)
        entries.removeLast();
}
