#include "FolderWalk.h"

#include "CompanionLog.h"
#include "ContentMatch.h"
#include "WholeText.h"
#include "common/DateTimeValue.h"
#include "common/FileErrors.h"
#include "common/TextDecoding.h"
#include "common/TextHelpers.h"
#include "gedcom/HeaderAnalyzer.h"
#include "gedzip/GedzipHeader.h"
#include "platform/DirectoryListing.h"
#include "platform/NativeFile.h"
#include "platform/PathSeparators.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <exception>
#include <limits>
#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace {
const QString kGed = QStringLiteral(".GED");
const QString kTvx = QStringLiteral(".TVX");
const QString kGdz = QStringLiteral(".GDZ");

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

namespace {
// How many of the folders being walked keep their descriptors: a quarter of what the process
// may open, so that the files, the readers and the rest of the program have the other three.
std::size_t MostLevelsHeld() {
#ifdef Q_OS_WIN
    return std::numeric_limits<std::size_t>::max(); // nothing is held between calls there
#else
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 256;
    return std::max<std::size_t>(4, std::size_t(limit.rlim_cur / 4));
#endif
}
} // namespace

FolderWalk::FolderWalk(RunState& state, SearchSink& sink, FoundRowBatch& rows, const Clock& clock,
                       StartReader& reader, const WalkHooks& hooks)
    : m_state(state), m_sink(sink), m_rows(rows), m_clock(clock), m_reader(reader), m_hooks(hooks),
      m_masks(DeriveTypeMasks(state.criteria.TypeText)),
      m_preparer(state.criteria.ContainingText.isEmpty()), m_mostLevelsHeld(MostLevelsHeld()) {
    static_assert(kStartReadCapacity == kHeaderWindowSize);
    auto isAscii = [](const QString& text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    };
    for (const QString& mask : m_masks.masks) {
        m_maskIsAscii.push_back(isAscii(mask));
        m_asciiMasks.push_back(m_maskIsAscii.back() ? mask.toStdString() : std::string());
    }
    const QString& nameContains = m_state.criteria.NameContains;
    m_upperNameContainsText = UpperCodeUnits(nameContains);
    m_nameContainsAscii = isAscii(nameContains);
    if (m_nameContainsAscii)
        m_upperNameContains = m_upperNameContainsText.toStdString();
}

void FolderWalk::setCurrentName(const FolderEntries& entries, std::size_t i) {
    m_nameEntries = &entries;
    m_nameIndex = i;
}

void FolderWalk::progressReport() {
    const qint64 now = m_clock();
    m_rows.handOverIfDue(now); // also between rows, so none waits long for the next one
    if (now - m_state.lastProgressMs <= 250)
        return;
    m_state.lastProgressMs = now;
    if (m_nameEntries)
        m_state.currentFileName = m_nameEntries->nameText(m_nameIndex);
    m_rows.handOver(); // the line never runs ahead of the rows found before it
    m_sink.progress(ProgressLine(m_state));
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

char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

bool ContainsUpperAscii(std::string_view name, const std::string& upperNeedle) {
    if (upperNeedle.size() > name.size())
        return false;
    for (std::size_t p = 0; p + upperNeedle.size() <= name.size(); ++p) {
        std::size_t k = 0;
        while (k < upperNeedle.size() && UpperAscii(name[p + k]) == upperNeedle[k])
            ++k;
        if (k == upperNeedle.size())
            return true;
    }
    return false;
}

bool EqualsUpperAscii(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size())
        return false;
    for (std::size_t k = 0; k < text.size(); ++k)
        if (UpperAscii(text[k]) != upper[k])
            return false;
    return true;
}
// A file of a folder on a pseudo file system as the walk examines it without opening it: its
// status from the listing's folder, its start empty.
PreparedStart& UnopenedStart(const DirectoryListing& listing, const FolderEntries& entries,
                             std::size_t i, PreparedStart& out) {
    out.analyzed = false;
    out.logTaken = false;
    out.logDate.reset();
    out.logFailure = nullptr;
    out.name = QString();
    StartRead& read = out.read;
    ListingEntry entry;
    entry.name = entries.nameText(i);
    const bool described = listing.describe(entry); // a status query: nothing is opened
    read.openError = 0;
    read.regular = described && entry.kind == EntryKind::File;
    read.folder = false;
    read.size = described ? entry.size : 0;
    read.lastWriteMs = described ? entry.lastWriteMs : 0;
    read.got = 0;
    read.onPseudoFileSystem = true;
    return out;
}
} // namespace

void FolderWalk::walk(const QString& folder) {
    walkFolder(folder, nullptr, nullptr, QString());
}

FolderWalk::ListedFolder::ListedFolder(StartReader& reader, const QString& folder,
                                       const DirectoryListing* parent, const QString& name,
                                       std::size_t masks)
    : reader(reader), folder(folder),
      listing(parent ? DirectoryListing(*parent, name, folder) : DirectoryListing(folder)),
      entries(listing), plans(masks) {}

FolderWalk::ListedFolder::~ListedFolder() {
    reader.withdraw(entries); // no reader thread may look at the entries once they are gone
}

std::unique_ptr<FolderWalk::ListedFolder>
FolderWalk::listFolder(const QString& folder, const DirectoryListing* parent, const QString& name) {
    auto listed = std::make_unique<ListedFolder>(m_reader, folder, parent, name,
                                                 std::size_t(m_masks.masks.size()));
    const int error = listed->listing.openError();
    if (parent && (error == EMFILE || error == ENFILE) && releaseOuterHandles(parent)) {
        // Out of descriptors, as a deep tree under a low limit runs out: the outer folders give
        // theirs back (whatever needs one later opens it again) and the folder is opened anew.
        listed.reset();
        listed = std::make_unique<ListedFolder>(m_reader, folder, parent, name,
                                                std::size_t(m_masks.masks.size()));
    }
    if (m_hooks.listed)
        m_hooks.listed(folder);
    return listed;
}

void FolderWalk::walkFolder(const QString& folder, std::unique_ptr<ListedFolder> listed,
                            const DirectoryListing* parent, const QString& name) {
    // The folder is listed once, below the look-in folder relative to the parent's listing,
    // which stays open meanwhile (one open listing per level, and the next folder's when it was
    // listed ahead). The listing is taken into memory whole: entries created or removed during
    // the folder's examination are not seen.
    bool failureNoted = false;
    auto noteFailure = [&](int error, const QString& reason) {
        if (failureNoted)
            return;
        failureNoted = true;
        if (!(parent && NoLongerAFolder(error)))
            noteUnreadable(folder, reason);
    };
    if (!listed)
        listed = listFolder(folder, parent, name);
    const DirectoryListing& listing = listed->listing;
    const FolderEntries& entries = listed->entries;
    if (!parent)
        m_lookInOnPseudoFileSystem = listing.onPseudoFileSystem();
    else if (listing.onPseudoFileSystem() && !m_lookInOnPseudoFileSystem)
        return; // /proc, /sys and the like below an ordinary folder: views of the kernel

    m_state.currentFolder = folder;
    m_state.currentFileName.clear(); // a progress line on entering shows the folder alone
    m_nameEntries = nullptr;
    progressReport();
    ++m_state.folderCounter;
    if (!listing.isOpen())
        noteFailure(listing.openError(), listing.openErrorText());
    if (listing.readError() != 0)
        noteFailure(listing.readError(), SystemErrorText(listing.readError()));

    WalkLevel level{*listed, m_level};
    struct Innermost {
        WalkLevel*& current;
        WalkLevel* const outer;
        std::size_t& held;
        ~Innermost() {
            current = outer;
            if (held > 0)
                --held;
        }
    } innermost{m_level, m_level, m_levelsHeld};
    m_level = &level;
    // Depth is not bounded by the descriptors a process may hold: past a share of them, the
    // outer folders give theirs back.
    if (++m_levelsHeld > m_mostLevelsHeld && releaseOuterHandles(&listing))
        m_levelsHeld = 1;

    for (std::size_t m = 0; m < listed->plans.size(); ++m) {
        std::optional<PassPlan>& planned = listed->plans[m];
        PassPlan plan = planned ? std::move(*planned) : planPass(listing, entries, m);
        planned.reset();
        maskPass(folder, *listed, std::move(plan), m);
    }
    m_nameEntries = nullptr;

    if (stopped() || !m_state.criteria.IncludeSubfolders)
        return;
    while (listed->subfolderFound || findSubfolder(*listed)) {
        const std::size_t i = *listed->subfolderFound;
        listed->subfolderFound.reset();
        std::unique_ptr<ListedFolder> listedAhead = std::move(listed->subfolderListed);
        const QString subName = entries.nameText(i);
        // The path made when it was listed ahead, shared: deep trees hold one per level.
        const QString subfolder =
            listedAhead ? listedAhead->folder : folder + subName + PathSeparator();
        try {
            walkFolder(subfolder, std::move(listedAhead), &listing, subName);
        } catch (const std::exception& error) {
            // What is left of that subfolder is abandoned; the walk goes on.
            noteUnreadable(subfolder, ExceptionText(error));
        }
        m_nameEntries = nullptr;
        if (stopped())
            break;
    }
}

bool FolderWalk::findSubfolder(ListedFolder& folder) const {
    // Folder links are not followed. The entries are only read here: a reader thread may be
    // reading files of the same folder meanwhile.
    const FolderEntries& entries = folder.entries;
    while (folder.subfoldersLookedAt < entries.size()) {
        const std::size_t i = folder.subfoldersLookedAt++;
        EntryKind kind = entries.kind(i);
        if (kind == EntryKind::Unknown) {
            ListingEntry entry;
            entry.name = entries.nameText(i);
            if (!folder.listing.describe(entry))
                continue;
            kind = entry.kind;
        }
        if (kind == EntryKind::Folder) {
            folder.subfolderFound = i;
            return true;
        }
    }
    return false;
}

FolderWalk::ListedFolder* FolderWalk::listSubfolder(ListedFolder& folder) {
    if (!folder.subfolderFound && !findSubfolder(folder))
        return nullptr;
    if (!folder.subfolderListed) {
        const QString name = folder.entries.nameText(*folder.subfolderFound);
        folder.subfolderListed =
            listFolder(folder.folder + name + PathSeparator(), &folder.listing, name);
    }
    return folder.subfolderListed.get();
}

bool FolderWalk::releaseOuterHandles(const DirectoryListing* keep) {
    // The folders being walked have had every file examined: only opening their next subfolder
    // needs their descriptor again. The readers never touch them.
    bool released = false;
    for (WalkLevel* level = m_level; level; level = level->outer)
        if (&level->folder.listing != keep)
            released = level->folder.listing.releaseHandle() || released;
    return released;
}

FolderWalk::ListedFolder* FolderWalk::listNextFolder() {
    // When a folder's subfolders are done, its parent's next one follows.
    for (WalkLevel* level = m_level; level; level = level->outer)
        if (ListedFolder* next = listSubfolder(level->folder))
            return next;
    return nullptr;
}

bool FolderWalk::matchesMask(const FolderEntries& entries, std::size_t i, std::size_t m) const {
    if (entries.isAscii(i) && m_maskIsAscii[m])
        return MatchesMaskAscii(entries.name(i), m_asciiMasks[m]);
    return MatchesMask(entries.nameText(i), m_masks.masks[qsizetype(m)]);
}

bool FolderWalk::passesNameFilters(const FolderEntries& entries, std::size_t i,
                                   Extension& ext) const {
    const bool filterName = !m_state.criteria.NameContains.isEmpty();
    if (entries.isAscii(i)) {
        const std::string_view name = entries.name(i);
        if (filterName && m_nameContainsAscii && !ContainsUpperAscii(name, m_upperNameContains))
            return false;
        if (filterName && !m_nameContainsAscii &&
            !UpperCodeUnits(entries.nameText(i)).contains(m_upperNameContainsText))
            return false;
        const std::size_t dot = name.rfind('.');
        const std::string_view extBytes =
            dot == std::string_view::npos ? std::string_view() : name.substr(dot);
        ext = EqualsUpperAscii(extBytes, ".GED")   ? Extension::Ged
              : EqualsUpperAscii(extBytes, ".TVX") ? Extension::Tvx
              : EqualsUpperAscii(extBytes, ".GDZ") ? Extension::Gdz
                                                   : Extension::Other;
    } else {
        const QString name = entries.nameText(i);
        if (filterName && !UpperCodeUnits(name).contains(m_upperNameContainsText))
            return false;
        const QString upperExt = UpperCodeUnits(ExtensionOf(name));
        ext = upperExt == kGed   ? Extension::Ged
              : upperExt == kTvx ? Extension::Tvx
              : upperExt == kGdz ? Extension::Gdz
                                 : Extension::Other;
    }
    return !((m_masks.excludeGed && ext == Extension::Ged) ||
             (m_masks.excludeTvx && ext == Extension::Tvx));
}

void FolderWalk::countExamined() {
    ++m_examined;
    if (m_hooks.stopAfterExamined > 0 && m_examined == m_hooks.stopAfterExamined)
        m_state.stopRequested.store(true, std::memory_order_relaxed);
}

FolderWalk::PassPlan FolderWalk::planPass(const DirectoryListing& listing,
                                          const FolderEntries& entries, std::size_t mask) const {
    // Which entries the pass examines and which of them are opened, without touching any file.
    PassPlan plan;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const EntryKind kind = entries.kind(i);
        if (kind == EntryKind::Folder || kind == EntryKind::Other ||
            kind == EntryKind::FolderLink || !matchesMask(entries, i, mask))
            continue;
        // The listing leaves out folders and system entries, also behind links.
        if (kind == EntryKind::Unknown) {
            ListingEntry entry;
            entry.name = entries.nameText(i);
            if (!listing.describe(entry) || entry.kind != EntryKind::File)
                continue;
        }
        Extension ext = Extension::Other;
        const bool passes = passesNameFilters(entries, i, ext);
        // No file of a pseudo file system goes to the reader.
        const bool open = passes && !listing.onPseudoFileSystem();
        plan.pass.push_back({std::uint32_t(i), open, passes && !open});
        plan.exts.push_back(ext);
        if (open)
            plan.opened.push_back({std::uint32_t(i), kind == EntryKind::File, ext});
    }
    return plan;
}

void FolderWalk::maskPass(const QString& folder, ListedFolder& folderListed, PassPlan plan,
                          std::size_t mask) {
    // The reader reads the starts of the files to open (perhaps ahead) while they are examined
    // one by one in listing order. A pass that opens nothing leaves the reader alone, and with
    // it what was offered.
    const DirectoryListing& listing = folderListed.listing;
    const FolderEntries& entries = folderListed.entries;
    const bool opens = !plan.opened.empty();
    if (opens) {
        entries.indexNames(); // the readers' threads look companion logs up in it
        m_reader.begin(listing, entries, std::move(plan.opened), &m_preparer);
    }
    PreparedStart unopened;
    try {
        if (opens && m_reader.readsAhead())
            offerNextPass(folderListed, mask);
        std::size_t k = 0;
        for (std::size_t p = 0; p < plan.pass.size(); ++p) {
            setCurrentName(entries, plan.pass[p].index);
            if (plan.pass[p].opened)
                examine(folder, listing, entries, plan.pass[p].index, plan.exts[p],
                        m_reader.take(k++));
            else if (plan.pass[p].examinedUnopened)
                examine(folder, listing, entries, plan.pass[p].index, plan.exts[p],
                        UnopenedStart(listing, entries, plan.pass[p].index, unopened));
            else
                progressReport();
            countExamined();
            if (stopped())
                break; // what was read ahead is dropped unseen
        }
    } catch (...) {
        if (opens)
            m_reader.end();
        throw;
    }
    if (opens)
        m_reader.end();
}

void FolderWalk::offerNextPass(ListedFolder& folderListed, std::size_t mask) {
    // A reader with nothing left to read of this pass goes on with the next one, instead of
    // idling while the walk finishes this pass's rows and lists the next folder.
    if (stopped() || offerPassFrom(folderListed, mask + 1) || !m_state.criteria.IncludeSubfolders)
        return;
    // A folder whose passes open nothing (one that only holds folders, say) is passed through
    // to its first subfolder, a few levels deep at most.
    constexpr int kLevelsThrough = 4;
    ListedFolder* next = listNextFolder();
    for (int level = 0; next && level < kLevelsThrough; ++level) {
        if (next->plans.empty() || next->plans.front())
            return; // looked at before
        if (offerPassFrom(*next, 0))
            return;
        next = listSubfolder(*next);
    }
}

bool FolderWalk::offerPassFrom(ListedFolder& folderListed, std::size_t mask) {
    for (std::size_t m = mask; m < folderListed.plans.size(); ++m) {
        std::optional<PassPlan>& plan = folderListed.plans[m];
        if (!plan)
            plan = planPass(folderListed.listing, folderListed.entries, m);
        if (plan->opened.empty())
            continue;
        folderListed.entries.indexNames();
        m_reader.offer(folderListed.listing, folderListed.entries, plan->opened, &m_preparer);
        return true;
    }
    return false;
}

void FolderWalk::setLogDate(FoundFile& row, std::optional<DateTimeValue> date) {
    if (!date)
        return;
    row.LogFileDateRaw = *date;
    row.LogFileDate = m_logDateText.text(*date);
}

void FolderWalk::examine(const QString& folder, const DirectoryListing& listing,
                         const FolderEntries& entries, std::size_t i, Extension ext,
                         PreparedStart& prepared) {
    const StartRead& start = prepared.read;
    try {
        if (start.openError != 0)
            RaiseFileAccessError(folder + entries.nameText(i), start.openError);
        if (!start.regular)
            return; // no longer a regular file: a system entry, never examined

        // The window is classified from its bytes (mostly by the reader already); texts are made
        // only for a file that may become a row.
        const QByteArrayView window(start.bytes.data(), start.got);
        const bool dotGed = ext == Extension::Ged;
        HeaderInfo info;
        QString name = std::move(prepared.name);
        if (prepared.analyzed) {
            info = std::move(prepared.info);
        } else if (start.onPseudoFileSystem) {
            // Nothing of it is read: classified by its empty start.
            info = AnalyzeGedcomHeaderWindow(QByteArrayView(), dotGed ? kGed : QString());
        } else if (ext == Extension::Gdz) {
            // An archive is classified by the GEDCOM file inside; it is a candidate whatever
            // that holds, so a damaged one is listed rather than silently passed over.
            name = entries.nameText(i);
            GedzipArchive archive = OpenGedzip(listing, name);
            info = AnalyzeGedzipHeader(archive);
        } else if (!WindowHoldsNoHeader(window, dotGed)) {
            info = AnalyzeGedcomHeaderWindow(window, dotGed ? kGed : QString());
        }
        if (info.Type == NothingFoundType() && ext == Extension::Tvx && !start.onPseudoFileSystem) {
            if (name.isNull())
                name = entries.nameText(i);
            // A window that holds the whole file (as large as its status said) is its whole
            // text already: no second read.
            const bool wholeInWindow = start.got == start.size;
            if (BeginsAsOrganizeFile(wholeInWindow ? DecodeByMark(window)
                                                   : ReadWholeText(listing, name)))
                info.Type = QStringLiteral("Torvex Organize file");
        }
        if (info.Type == NothingFoundType() && ext == Extension::Other)
            return progressReport();
        ++m_state.fileCounter;
        if (name.isNull())
            name = entries.nameText(i);
        m_state.currentFileName = name;

        const SearchCriteria& criteria = m_state.criteria;
        bool accepted = true;
        if (!criteria.ContainingText.isEmpty()) {
            accepted = !start.onPseudoFileSystem && ContentTest(criteria, listing, name);
            if (accepted)
                ++m_state.foundCounter;
        }
        if (accepted) {
            FoundFile& row = m_state.currentRow;
            row.Name = name;
            row.Path = folder;
            row.SizeRaw = start.size;
            row.Size = QString(); // made where it is shown
            row.DateModifiedRaw = m_modifiedValues.value(start.lastWriteMs, TimeGrid::TwoSeconds);
            row.DateModified = m_dateTimeText.text(row.DateModifiedRaw);
            row.LogFileDateRaw = 0;
            row.LogFileDate.clear();
            row.Type = std::move(info.Type);
            row.BOM = std::move(info.BOM);
            row.Program = std::move(info.Program);
            row.Dest = std::move(info.Dest);
            row.Char = std::move(info.Char);
            if (prepared.logTaken) {
                if (prepared.logFailure)
                    std::rethrow_exception(prepared.logFailure);
                setLogDate(row, prepared.logDate);
            } else if (start.onPseudoFileSystem) {
                // no log is read there either
            } else if (const std::optional<EntryKind> logKind = entries.companionLogKind(i)) {
                setLogDate(row, CompanionLogValue(listing, name, logKind == EntryKind::File));
            }
            m_rows.add(std::move(row)); // every field is set again for the next row
        }
        progressReport();
    } catch (const FileAccessError& error) {
        // The file is abandoned; counts already made for it stay. A file deleted since the
        // folder was listed is simply no longer there: no failure to read.
        if (error.systemError() != ENOENT)
            noteUnreadable(error.path(), error.reason());
    } catch (const std::exception& error) {
        noteUnreadable(folder + entries.nameText(i), ExceptionText(error));
    }
}
