#pragma once

#include "FolderEntries.h"
#include "FoundRowBatch.h"
#include "HeaderStartPreparer.h"
#include "NameExtension.h"
#include "RunState.h"
#include "SearchSink.h"
#include "StartReaders.h"
#include "TypeMasks.h"
#include "common/DateTimeValue.h"
#include "platform/DirectoryListing.h"
#include "platform/StartRead.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Hooks for tests that need a run to act at a fixed point of the walk.
struct WalkHooks {
    // Asks for a stop right after the n-th file examined, counted in found order (0: never).
    qint64 stopAfterExamined = 0;
    // Called with the folder once its listing is in memory, before any of its files is examined.
    std::function<void(const QString& folder)> listed;
};

// Walks a folder tree depth first for one search run, filling the run state and handing
// accepted files to the sink in batches. Runs on the search worker. Each folder is listed once;
// the starts of its files are read through the reader, perhaps several at once, and examined
// strictly in the order the listing gave.
class FolderWalk {
public:
    using Clock = SearchClock;

    FolderWalk(RunState& state, SearchSink& sink, FoundRowBatch& rows, const Clock& clock,
               StartReader& reader, const WalkHooks& hooks = {});

    // folder ends with the path separator; no failure passes out of it: each folder or file
    // that cannot be opened or read is counted in the run state and reported as skipped.
    void walk(const QString& folder);
    // Hands over the progress line when more than 250 ms have passed since the last one.
    void progressReport();

private:
    using Extension = NameExtension;
    struct PassEntry {
        std::uint32_t index; // in the folder's entries
        bool opened;         // passed the name and extension filters
        // Passed them, but lies on a pseudo file system: examined with an empty start instead.
        bool examinedUnopened = false;
    };
    // What one mask pass over a folder examines, and which of those files it opens.
    struct PassPlan {
        std::vector<PassEntry> pass;
        std::vector<Extension> exts;
        std::vector<FileToOpen> opened;
    };
    // A folder's listing in memory, perhaps made ahead of the walk with passes planned and one
    // offered to the reader; the offer is withdrawn before the listing goes.
    struct ListedFolder {
        ListedFolder(StartReader& reader, const QString& folder, const DirectoryListing* parent,
                     const QString& name, std::size_t masks);
        ~ListedFolder();
        ListedFolder(const ListedFolder&) = delete;
        ListedFolder& operator=(const ListedFolder&) = delete;

        StartReader& reader;
        const QString folder;
        DirectoryListing listing;
        FolderEntries entries;
        std::vector<std::optional<PassPlan>> plans; // per mask, when planned ahead
        // Its subfolders, taken in listing order; the next one may be found and listed ahead,
        // while the walk is still busy before it.
        std::size_t subfoldersLookedAt = 0;            // the first entry not yet looked at
        std::optional<std::size_t> subfolderFound;     // found ahead, not walked yet
        std::unique_ptr<ListedFolder> subfolderListed; // its listing, when made ahead
    };
    // The folders being walked, innermost first.
    struct WalkLevel {
        ListedFolder& folder;
        WalkLevel* outer;
    };

    // listed: the folder's listing when made ahead, else it is listed (relative to parent's
    // listing when parent is given, under name).
    void walkFolder(const QString& folder, std::unique_ptr<ListedFolder> listed,
                    const DirectoryListing* parent, const QString& name);
    std::unique_ptr<ListedFolder> listFolder(const QString& folder, const DirectoryListing* parent,
                                             const QString& name);
    PassPlan planPass(const DirectoryListing& listing, const FolderEntries& entries,
                      std::size_t mask) const;
    // Runs the pass; when the reader reads ahead, first offers it the pass that follows.
    void maskPass(const QString& folder, ListedFolder& folderListed, PassPlan plan,
                  std::size_t mask);
    // Offers the next pass that opens files: a later mask's of this folder, else one of the
    // folder the walk enters next (listed ahead), planning them on the way.
    void offerNextPass(ListedFolder& folderListed, std::size_t mask);
    // Offers the first pass from mask on that opens files; false when there is none.
    bool offerPassFrom(ListedFolder& folderListed, std::size_t mask);
    // The next subfolder of folder, from where the last look ended; false at the end.
    bool findSubfolder(ListedFolder& folder) const;
    // The next subfolder of folder, listed now if not yet; null when there is none left.
    ListedFolder* listSubfolder(ListedFolder& folder);
    // The folder the walk enters after the current one's passes, listed now if not yet: the
    // next subfolder of the innermost folder that has one left. Null when there is none.
    ListedFolder* listNextFolder();
    // Releases the descriptors of the folders being walked, all but keep's; true when any was.
    bool releaseOuterHandles(const DirectoryListing* keep);
    // Whether entry i matches the mask-th mask.
    bool matchesMask(const FolderEntries& entries, std::size_t i, std::size_t mask) const;
    // The name filter and the extension exclusions; ext receives the extension's kind.
    bool passesNameFilters(const FolderEntries& entries, std::size_t i, Extension& ext) const;
    void examine(const QString& folder, const DirectoryListing& listing,
                 const FolderEntries& entries, std::size_t i, Extension ext,
                 PreparedStart& prepared);
    // Sets the row's log date and its text, when there is one.
    void setLogDate(FoundFile& row, std::optional<DateTimeValue> date);
    void countExamined();
    void setCurrentName(const FolderEntries& entries, std::size_t i);
    // Counts a folder or file that could not be opened or read, and reports it.
    void noteUnreadable(const QString& path, const QString& reason);
    bool stopped() const { return m_state.stopRequested.load(std::memory_order_relaxed); }

    RunState& m_state;
    SearchSink& m_sink;
    FoundRowBatch& m_rows;
    const Clock& m_clock;
    StartReader& m_reader;
    const WalkHooks& m_hooks;
    TypeMasks m_masks;
    HeaderStartPreparer m_preparer;
    std::vector<std::string> m_asciiMasks; // the masks' bytes, empty for a mask that is not ASCII
    std::vector<bool> m_maskIsAscii;
    bool m_nameContainsAscii = false;
    std::string m_upperNameContains; // NameContains upper-cased, when it is ASCII
    QString m_upperNameContainsText;
    DateTimeTextFormatter m_dateTimeText;
    EpochMsConverter m_modifiedValues;
    // The logs' times, apart: each formatter keeps its column's last text, which the next row
    // mostly shares.
    DateTimeTextFormatter m_logDateText;
    qint64 m_examined = 0;
    // The look-in folder lies on a pseudo file system: its folders are walked (no file opened);
    // otherwise a folder on one is never entered.
    bool m_lookInOnPseudoFileSystem = false;
    // Folders being walked whose descriptors were held at the last count, and the most kept.
    std::size_t m_levelsHeld = 0;
    const std::size_t m_mostLevelsHeld;
    // The current file name, made into text only when a line or a row needs it.
    const FolderEntries* m_nameEntries = nullptr;
    std::size_t m_nameIndex = 0;
    WalkLevel* m_level = nullptr; // the folder being walked
};
