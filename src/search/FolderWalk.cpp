#include "FolderWalk.h"

#include "ContentMatch.h"
#include "DateTimeValue.h"
#include "DirectoryListing.h"
#include "FileErrors.h"
#include "HeaderAnalyzer.h"
#include "NativeFile.h"
#include "SizeText.h"
#include "TextHelpers.h"
#include "WholeText.h"

#include <array>
#include <cerrno>
#include <exception>

namespace {
const QString kGed = QStringLiteral(".GED");
const QString kTvx = QStringLiteral(".TVX");

bool BeginsAsOrganizeFile(const QString& text) {
    static const QString plain = QStringLiteral("; This is a Torvex ");
    if (text.startsWith(plain))
        return true;
    // The same characters each followed by NUL: a mark-less UTF-16 LE file read byte by byte.
    if (text.size() < 2 * plain.size())
        return false;
    for (qsizetype i = 0; i < plain.size(); ++i)
        if (text[2 * i] != plain[i] || text[2 * i + 1] != QChar(0))
            return false;
    return true;
}
} // namespace

QChar PathSeparator() {
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

QString WithFinalSeparator(const QString& lookIn) {
    if (lookIn.isEmpty())
        return lookIn;
    const QChar last = lookIn.back();
#ifdef Q_OS_WIN
    if (last == QLatin1Char(':'))
        return lookIn;
#endif
    if (last == PathSeparator())
        return lookIn;
    return lookIn + PathSeparator();
}

FolderWalk::FolderWalk(RunState& state, SearchSink& sink, FoundRowBatch& rows, const Clock& clock)
    : m_state(state), m_sink(sink), m_rows(rows), m_clock(clock),
      m_masks(DeriveTypeMasks(state.criteria.TypeText)) {}

void FolderWalk::progressReport() {
    const qint64 now = m_clock();
    if (now - m_state.lastProgressMs <= 250)
        return;
    m_state.lastProgressMs = now;
    m_rows.handOver(); // the line never runs ahead of the rows found before it
    m_sink.progress(ProgressLine(m_state));
}

void FolderWalk::walk(const QString& folder) {
    walk(folder, nullptr, QString());
}

void FolderWalk::noteUnreadable(const QString& path, const QString& reason) {
    ++m_state.unreadableCounter;
    m_rows.handOver();
    m_sink.skipped(path, reason);
}

namespace {
// A subfolder that is gone, or is no longer a real folder, since its parent was listed: the
// walk would not enter it now either, so it is no failure to read.
bool NoLongerAFolder(int error) {
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

QString ExceptionText(const std::exception& error) {
    return QString::fromLocal8Bit(error.what());
}
} // namespace

void FolderWalk::walk(const QString& folder, const DirectoryListing* parent, const QString& name) {
    // Each listing of this folder is opened afresh; below the look-in folder relative to the
    // parent's listing, which stays open meanwhile (one open listing per level). A folder that
    // cannot be opened is counted once, however often it is tried.
    bool failureNoted = false;
    auto noteFailure = [&](int error, const QString& reason) {
        if (failureNoted)
            return;
        failureNoted = true;
        if (!(parent && NoLongerAFolder(error)))
            noteUnreadable(folder, reason);
    };
    auto list = [&] {
        DirectoryListing listing =
            parent ? DirectoryListing(*parent, name) : DirectoryListing(folder);
        if (!listing.isOpen())
            noteFailure(listing.openError(), listing.openErrorText());
        return listing;
    };
    auto checkEnd = [&](const DirectoryListing& listing) {
        if (listing.readError() != 0)
            noteFailure(listing.readError(), SystemErrorText(listing.readError()));
    };
    m_state.currentFolder = folder;
    m_state.currentFileName.clear(); // a progress line on entering shows the folder alone
    progressReport();
    ++m_state.folderCounter;

    ListingEntry entry;
    for (const QString& mask : m_masks.masks) {
        DirectoryListing listing = list();
        while (listing.next(entry)) {
            if (entry.kind == EntryKind::Folder || entry.kind == EntryKind::Other ||
                !MatchesMask(entry.name, mask))
                continue;
            // The listing leaves out folders and system entries, also behind links.
            if (entry.kind == EntryKind::Unknown &&
                (!listing.describe(entry) || entry.kind != EntryKind::File))
                continue;
            examine(folder, listing, entry);
            if (stopped())
                break;
        }
        if (!stopped())
            checkEnd(listing);
    }

    if (stopped() || !m_state.criteria.IncludeSubfolders)
        return;
    DirectoryListing listing = list();
    while (listing.next(entry)) {
        if (entry.kind == EntryKind::Unknown && !listing.describe(entry))
            continue;
        if (entry.kind == EntryKind::Folder) {
            const QString subfolder = folder + entry.name + PathSeparator();
            try {
                walk(subfolder, &listing, entry.name);
            } catch (const std::exception& error) {
                // What is left of that subfolder is abandoned; the walk goes on.
                noteUnreadable(subfolder, ExceptionText(error));
            }
        }
        if (stopped())
            break;
    }
    if (!stopped())
        checkEnd(listing);
}

void FolderWalk::examine(const QString& folder, const DirectoryListing& listing,
                         ListingEntry& entry) {
    try {
        const QString& name = entry.name;
        m_state.currentFileName = name;
        const SearchCriteria& criteria = m_state.criteria;
        if (!criteria.NameContains.isEmpty() &&
            !UpperCodeUnits(name).contains(UpperCodeUnits(criteria.NameContains)))
            return progressReport();
        const QString ext = UpperCodeUnits(ExtensionOf(name));
        if ((m_masks.excludeGed && ext == kGed) || (m_masks.excludeTvx && ext == kTvx))
            return progressReport();

        // One open gives the listing facts and the header window.
        std::array<char, kHeaderWindowSize> window;
        const qint64 got = listing.openAndReadStart(entry, window.data(), window.size());
        if (got < 0)
            return; // no longer a regular file: a system entry, never examined

        FoundFile& row = m_state.currentRow;
        row.Name = name;
        row.Path = folder;
        row.SizeRaw = entry.size;
        row.Size = SizeKBText(entry.size);
        row.DateModifiedRaw = DateTimeValueFromEpochMs(entry.lastWriteMs, TimeGrid::TwoSeconds);
        row.DateModified = m_dateTimeText.text(row.DateModifiedRaw);
        row.LogFileDateRaw = 0;
        row.LogFileDate.clear();

        const HeaderInfo info =
            AnalyzeGedcomHeaderWindow(QByteArrayView(window.data(), got), ExtensionOf(name));
        row.Type = info.Type;
        row.BOM = info.BOM;
        row.Program = info.Program;
        row.Dest = info.Dest;
        row.Char = info.Char;

        if (row.Type == NothingFoundType() && ext == kTvx &&
            BeginsAsOrganizeFile(ReadWholeText(listing, name)))
            row.Type = QStringLiteral("Torvex Organize file");

        if (row.Type == NothingFoundType() && ext != kGed && ext != kTvx)
            return progressReport();
        ++m_state.fileCounter;

        bool accepted = true;
        if (!criteria.ContainingText.isEmpty()) {
            accepted = ContentTest(criteria, listing, name);
            if (accepted)
                ++m_state.foundCounter;
        }
        if (accepted) {
            // Most files have no companion log: ask the open folder first, which is cheap.
            const bool maybeLog = listing.containsFile(name + QStringLiteral(".log"));
            if (const auto log = maybeLog ? CompanionLogDate(listing, name) : std::nullopt) {
                row.LogFileDateRaw = log->value;
                row.LogFileDate = log->text;
            }
            m_rows.add(row);
        }
        progressReport();
    } catch (const FileAccessError& error) {
        // The file is abandoned; counts already made for it stay. A file deleted since the
        // folder was listed is simply no longer there: no failure to read.
        if (error.systemError() != ENOENT)
            noteUnreadable(error.path(), error.reason());
    } catch (const std::exception& error) {
        noteUnreadable(folder + entry.name, ExceptionText(error));
    }
}
