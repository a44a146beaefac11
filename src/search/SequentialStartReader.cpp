/*
 * Reads and prepares each file's start only when the walk takes it, on the calling thread, with no
 * read-ahead. Every take overwrites and returns the same PreparedStart. begin must come before
 * take.
 */
#include "SequentialStartReader.h"

void SequentialStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                  std::vector<FileToOpen> files, const StartPreparer* preparer) {
    m_listing = &listing;
    m_entries = &entries;
    m_preparer = preparer;
    m_files = std::move(files);
}

PreparedStart& SequentialStartReader::take(std::size_t k) {
    ReadStart(*m_listing, *m_entries, m_files[k], m_read.read);
    PrepareStart(m_preparer, *m_listing, *m_entries, m_files[k], m_read, m_recent);
    return m_read;
}

void SequentialStartReader::end() {
    m_files.clear();
    m_preparer = nullptr;
}
