#include "StartReaders.h"

#include "StartReaderKinds.h"

#include "gedcom/HeaderAnalyzer.h"

#include <algorithm>

#ifdef Q_OS_WIN
#include "common/FileErrors.h"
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
void FinishStartRead(int fd, StartFile file, StartRead& out) {
    if (!file.statusIfHeader)
        return ReadOpenedStart(fd, out);
    ReadWindowOf(fd, out);
    if (WindowHoldsNoHeader(QByteArrayView(out.bytes.data(), out.got), false)) {
        out.statusSkipped = true;
    } else {
        TakeStatusOf(fd, out);
        if (!out.regular)
            out.got = 0;
    }
    CloseStartFile(fd);
}

void ReadStartOf(int folderHandle, const FolderEntries& entries, StartFile file, StartRead& out) {
    const int fd = OpenForStartRead(folderHandle, entries.nativeName(file.entry), out);
    if (fd >= 0)
        FinishStartRead(fd, file, out);
}
#endif

void LeaveCompanionLogs(CompanionLogFacts& logs, const StartFile* files, const FileStart* starts,
                        std::size_t count) {
    for (std::size_t j = 0; j < count; ++j)
        if (files[j].asLog >= 0)
            logs.leave(files[j].asLog, starts[j].read);
}

std::size_t CompanionLogCells(const std::vector<StartFile>& files) {
    std::int32_t last = -1;
    for (const StartFile& file : files)
        last = std::max(last, file.asLog);
    return std::size_t(last + 1);
}

void LinkCompanionLogs(const FolderEntries& entries, std::vector<StartFile>& files) {
#ifndef Q_OS_WIN // elsewhere a log's date is always asked by name
    static constexpr std::string_view kLog = ".log";
    std::int32_t cells = 0;
    for (StartFile& log : files) {
        const std::string_view name = entries.name(log.entry);
        if (name.size() <= kLog.size() || !name.ends_with(kLog) ||
            entries.kind(log.entry) != EntryKind::File)
            continue;
        const std::optional<std::size_t> owner =
            entries.indexOf(name.substr(0, name.size() - kLog.size()));
        if (!owner)
            continue;
        const auto file =
            std::lower_bound(files.begin(), files.end(), *owner,
                             [](const StartFile& f, std::size_t entry) { return f.entry < entry; });
        if (file == files.end() || file->entry != *owner)
            continue;
        file->companionLog = cells;
        log.asLog = cells++;
        log.statusIfHeader = false;
    }
#else
    Q_UNUSED(entries);
    Q_UNUSED(files);
#endif
}

void PrepareStart(const StartPreparer* preparer, const DirectoryListing& listing,
                  const FolderEntries& entries, const StartFile& file, FileStart& out,
                  RecentHeaderTexts& recent, const CompanionLogFacts& logs, int folderHandle) {
    out.analyzed = false;
    out.logTaken = false;
    out.logDate.reset();
    out.logFailure = nullptr;
    out.logs = nullptr;
    out.companionLog = -1;
    out.name = QString();
    if (preparer)
        preparer->prepare(listing, entries, file, out, recent, logs, folderHandle);
}

void SequentialStartReader::begin(const DirectoryListing& listing, const FolderEntries& entries,
                                  std::vector<StartFile> files, const StartPreparer* preparer) {
    m_listing = &listing;
    m_entries = &entries;
    m_preparer = preparer;
    m_files = std::move(files);
    m_logs.reset(CompanionLogCells(m_files));
}

FileStart& SequentialStartReader::take(std::size_t k) {
    StartRead& read = m_read.read;
#ifdef Q_OS_WIN
    ListingEntry entry;
    entry.name = m_entries->nameText(m_files[k].entry);
    read.openError = 0;
    try {
        read.got = m_listing->openAndReadStart(entry, read.bytes.data(), read.bytes.size());
        read.regular = read.got >= 0;
        read.folder = entry.kind == EntryKind::Folder;
        read.size = entry.size;
        read.lastWriteMs = entry.lastWriteMs;
        if (read.got < 0)
            read.got = 0;
    } catch (const FileAccessError&) {
        read.openError = EACCES;
    }
#else
    ReadStartOf(m_listing->nativeHandle(), *m_entries, m_files[k], read);
#endif
    LeaveCompanionLogs(m_logs, &m_files[k], &m_read, 1);
    PrepareStart(m_preparer, *m_listing, *m_entries, m_files[k], m_read, m_recent, m_logs);
    return m_read;
}

void SequentialStartReader::end() {
    m_files.clear();
    m_preparer = nullptr;
}
