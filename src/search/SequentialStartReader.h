/*
 * Declares the StartReader back end that reads nothing ahead: it keeps the pass's listing,
 * entries, preparer and file list, its own RecentHeaderTexts, and reports IoBackEnd::Sequential.
 */
#pragma once

#include "StartReaders.h"

// Reads each start when the walk takes it.
class SequentialStartReader : public StartReader {
public:
    void begin(const DirectoryListing& listing, const FolderEntries& entries,
               std::vector<FileToOpen> files, const StartPreparer* preparer) override;
    PreparedStart& take(std::size_t k) override;
    void end() override;
    IoBackEnd backEnd() const override { return IoBackEnd::Sequential; }

private:
    const DirectoryListing* m_listing = nullptr;
    const FolderEntries* m_entries = nullptr;
    const StartPreparer* m_preparer = nullptr;
    std::vector<FileToOpen> m_files;
    // One buffer shared by every file of the pass, so a start taken is only valid until the next
    // take.
    PreparedStart m_read;
    RecentHeaderTexts m_recent;
};
