#pragma once

#include "platform/DirectoryListing.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Every entry of one folder, read once in the file system's order and kept in memory: the names
// as the file system's bytes in one arena, with their kinds. It serves every mask pass and the
// subfolder pass of the folder, and answers whether a name is in the folder without a system call.
class FolderEntries {
public:
    // Reads the rest of the listing.
    explicit FolderEntries(DirectoryListing& listing);

    std::size_t size() const { return m_entries.size(); }
    std::string_view name(std::size_t i) const {
        const Entry& e = m_entries[i];
        return std::string_view(m_bytes.data() + e.offset, e.length);
    }
    // The name as a NUL-terminated string for system calls.
    const char* nativeName(std::size_t i) const { return m_bytes.data() + m_entries[i].offset; }
    QString nameText(std::size_t i) const;
    // Whether the name is made of ASCII characters only (then byte and text rules agree).
    bool isAscii(std::size_t i) const { return m_entries[i].ascii; }
    EntryKind kind(std::size_t i) const { return EntryKind(m_entries[i].kind); }
    void setKind(std::size_t i, EntryKind kind) { m_entries[i].kind = std::uint8_t(kind); }

    // Whether the listing held name as an entry that may be a file (a file, or a link or entry
    // whose kind the listing did not tell); a folder or a system entry is no file.
    bool mayHoldFile(std::string_view name) const;
    // The kind the listing gave the entry called name, or none when there is no such entry.
    // Safe on several threads at once only after indexNames().
    std::optional<EntryKind> kindOf(std::string_view name) const;
    // The entry called name, or none. Safe on several threads at once only after indexNames().
    std::optional<std::size_t> indexOf(std::string_view name) const;
    // Makes the index by name that kindOf and indexOf use, unless it is there.
    void indexNames() const;
    // The kind of the entry named as entry i's companion log (its name and ".log") when that may
    // be a file (listed as one, or a kind the listing did not tell); none otherwise. Answered
    // from the listing: no system call for the many files that have no log.
    std::optional<EntryKind> companionLogKind(std::size_t i) const;
    // The same log's entry, under the same condition.
    std::optional<std::size_t> companionLogEntry(std::size_t i) const;

private:
    struct Entry {
        std::uint64_t offset;
        std::uint16_t length;
        std::uint8_t kind;
        bool ascii;
    };
    std::vector<char> m_bytes; // the names, each followed by NUL
    std::vector<Entry> m_entries;
    // The index by name, made when asked: a table of entry indexes plus one (0: a free place)
    // by the name's hash, open addressing, a power of two in size and at most half full.
    mutable std::vector<std::uint32_t> m_byName;
};
