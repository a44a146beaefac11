#include "StartReaders.h"

#include "StartReaderKinds.h"

#include "HeaderAnalyzer.h"

#ifdef Q_OS_WIN
#include "FileErrors.h"
#else
#include <unistd.h>
#endif

QString IoBackEndName(IoBackEnd backEnd) {
    switch (backEnd) {
    case IoBackEnd::Auto:
        return QStringLiteral("auto");
    case IoBackEnd::Uring:
        return QStringLiteral("uring");
    case IoBackEnd::Threads:
        return QStringLiteral("threads");
    case IoBackEnd::Sequential:
        break;
    }
    return QStringLiteral("sequential");
}

std::optional<IoBackEnd> IoBackEndFromName(const QString& name) {
    for (IoBackEnd b :
         {IoBackEnd::Auto, IoBackEnd::Uring, IoBackEnd::Threads, IoBackEnd::Sequential})
        if (IoBackEndName(b) == name)
            return b;
    return std::nullopt;
}

std::unique_ptr<StartReader> MakeStartReader(IoBackEnd wanted) {
#ifdef Q_OS_WIN
    Q_UNUSED(wanted);
    return std::make_unique<SequentialStartReader>();
#else
    if (wanted == IoBackEnd::Sequential)
        return std::make_unique<SequentialStartReader>();
    if (wanted == IoBackEnd::Auto || wanted == IoBackEnd::Uring)
        if (auto uring = MakeUringStartReader())
            return uring;
    return MakeThreadStartReader();
#endif
}

#ifndef Q_OS_WIN
void ReadStartOf(int folderHandle, const FolderEntries& entries, StartFile file, StartRead& out) {
    const char* name = entries.nativeName(file.entry);
    if (!file.statusIfHeader)
        return ReadStartAt(folderHandle, name, out);
    const int fd = OpenForStartRead(folderHandle, name, out);
    if (fd < 0)
        return;
    ReadWindowOf(fd, out);
    if (WindowHoldsNoHeader(QByteArrayView(out.bytes.data(), out.got), false)) {
        out.statusSkipped = true;
    } else {
        TakeStatusOf(fd, out);
        if (!out.regular)
            out.got = 0;
    }
    ::close(fd);
}
#endif

void SequentialStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                  std::vector<StartFile> files) {
    m_listing = &listing;
    m_entries = &entries;
    m_files = std::move(files);
}

const StartRead& SequentialStartReader::take(std::size_t k) {
#ifdef Q_OS_WIN
    ListingEntry entry;
    entry.name = m_entries->nameText(m_files[k].entry);
    m_read.openError = 0;
    try {
        m_read.got = m_listing->openAndReadStart(entry, m_read.bytes.data(), m_read.bytes.size());
    } catch (const FileAccessError&) {
        m_read.openError = EACCES;
        return m_read;
    }
    m_read.regular = m_read.got >= 0;
    m_read.folder = entry.kind == EntryKind::Folder;
    m_read.size = entry.size;
    m_read.lastWriteMs = entry.lastWriteMs;
    if (m_read.got < 0)
        m_read.got = 0;
#else
    ReadStartOf(m_listing->nativeHandle(), *m_entries, m_files[k], m_read);
#endif
    return m_read;
}

void SequentialStartReader::end() {
    m_files.clear();
}
