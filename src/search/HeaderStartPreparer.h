#pragma once

#include "StartReaders.h"

// Prepares a file's start for the walk: the header analysis of its window and, for a file that
// will become a row straight away (no content test decides first), its companion log's date.
// What it cannot tell from the start alone (archives, Organize files) is left to the walk.
class HeaderStartPreparer : public StartPreparer {
public:
    // logDates: every candidate becomes a row, so its log date is wanted.
    explicit HeaderStartPreparer(bool logDates) : m_logDates(logDates) {}

    void prepare(const DirectoryListing& listing, const FolderEntries& entries,
                 const FileToOpen& file, PreparedStart& out,
                 RecentHeaderTexts& recent) const override;

private:
    const bool m_logDates;
};
