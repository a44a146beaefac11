/*
 * Converts IoBackEnd values to and from their text names, and reads one file's start, through the
 * listing on Windows or relative to the folder's native handle elsewhere. It also resets a
 * PreparedStart before handing it to the optional preparer.
 */
#include "StartReaders.h"

#include "gedcom/HeaderAnalyzer.h"

#ifdef Q_OS_WIN
#include "common/FileErrors.h"
#endif

QString IoBackEndName(IoBackEnd backEnd) {
    switch (backEnd) {
    case IoBackEnd::Auto:
        return QStringLiteral("auto");
    case IoBackEnd::Threads:
        return QStringLiteral("threads");
    case IoBackEnd::Sequential:
        // Sequential leaves the switch so that every path, even a value outside the enum, returns
        // a name.
        break;
    }
    return QStringLiteral("sequential");
}

std::optional<IoBackEnd> IoBackEndFromName(const QString& name) {
    // Matches against IoBackEndName's own results, so the accepted names are exactly those it
    // gives; QString comparison is case-sensitive, and an unknown name gives nullopt.
    for (IoBackEnd b : {IoBackEnd::Auto, IoBackEnd::Threads, IoBackEnd::Sequential})
        if (IoBackEndName(b) == name)
            return b;
    return std::nullopt;
}

void ReadStart(const DirectoryListing& listing, const FolderEntries& entries, FileToOpen file,
               StartRead& out) {
#ifdef Q_OS_WIN
    ListingEntry entry;
    entry.name = entries.nameText(file.entry);
    // Reset first because the same StartRead is reused for later files; this path always reports
    // no pseudo file system.
    out.openError = 0;
    out.onPseudoFileSystem = false;
    try {
        out.got = listing.openAndReadStart(entry, out.bytes.data(), out.bytes.size());
        out.regular = out.got >= 0;
        out.folder = entry.kind == EntryKind::Folder;
        out.size = entry.size;
        out.lastWriteMs = entry.lastWriteMs;
        // A negative count marks a non-regular entry, recorded in regular, then clamped to 0 so no
        // bytes are counted.
        if (out.got < 0)
            out.got = 0;
    } catch (const FileAccessError&) {
        // Fields not assigned before the throw keep what the previous file left; only openError is
        // set.
        out.openError = EACCES;
    }
#else
    ReadStartOf(listing.nativeHandle(), entries, file, out);
#endif
}

#ifndef Q_OS_WIN
void ReadStartOf(int folderHandle, const FolderEntries& entries, FileToOpen file, StartRead& out) {
    ReadStartAt(folderHandle, entries.nativeName(file.entry), out, file.listedAsFile);
}
#endif

void PrepareStart(const StartPreparer* preparer, const DirectoryListing& listing,
                  const FolderEntries& entries, const FileToOpen& file, PreparedStart& out,
                  RecentHeaderTexts& recent) {
    // With the flags reset, the walk treats analysis, log date and name as absent unless the
    // preparer sets them again.
    out.analyzed = false;
    out.logTaken = false;
    out.logDate.reset();
    out.logFailure = nullptr;
    out.name = QString();
    if (preparer)
        preparer->prepare(listing, entries, file, out, recent);
}
