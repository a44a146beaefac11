/*
 * Reads a folder's listing once into one arena of NUL-terminated names, plus a small record for
 * each entry, then answers lookups by name through a hash table built on first use. The
 * companion-log lookups build an entry's name plus ".log" and look that up in the table, so a file
 * without a log costs no system call. The table is built by a const method into a mutable member,
 * so lookups may run side by side only after indexNames.
 */
#include "FolderEntries.h"

#include "CompanionLog.h"

#include "platform/NativePath.h"

#include <cstring>
#include <string>

FolderEntries::FolderEntries(DirectoryListing& listing) {
    EntryKind kind = EntryKind::Unknown;
    while (const char* name = listing.nextNative(kind)) {
        const std::size_t length = std::strlen(name);
        bool ascii = true;
        for (std::size_t k = 0; k < length; ++k)
            ascii = ascii && (static_cast<unsigned char>(name[k]) < 0x80);
        m_entries.push_back({m_bytes.size(), std::uint16_t(length), std::uint8_t(kind), ascii});
        // The NUL is copied too, so nativeName can pass the name straight to system calls.
        m_bytes.insert(m_bytes.end(), name, name + length + 1);
    }
    m_bytes.shrink_to_fit();
    m_entries.shrink_to_fit();
}

QString FolderEntries::nameText(std::size_t i) const {
    const std::string_view bytes = name(i);
    return DecodeNativePath(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

bool FolderEntries::mayHoldFile(std::string_view wanted) const {
    const std::optional<EntryKind> k = kindOf(wanted);
    return k && (*k == EntryKind::File || *k == EntryKind::Unknown);
}

std::optional<EntryKind> FolderEntries::companionLogKind(std::size_t i) const {
    const std::optional<std::size_t> log = companionLogEntry(i);
    if (!log)
        return std::nullopt;
    return kind(*log);
}

std::optional<std::size_t> FolderEntries::companionLogEntry(std::size_t i) const {
    // Asked for nearly every row: the log's name is put together on the stack when it fits.
    constexpr std::string_view kLog = kCompanionLogSuffix;
    const std::string_view own = name(i);
    char onStack[512];
    std::string onHeap;
    std::string_view logName;
    // A 20-byte name needs 24 bytes with ".log" and fits on the stack; only names longer than 508
    // bytes go to the heap.
    if (own.size() + kLog.size() <= sizeof onStack) {
        std::memcpy(onStack, own.data(), own.size());
        std::memcpy(onStack + own.size(), kLog.data(), kLog.size());
        logName = std::string_view(onStack, own.size() + kLog.size());
    } else {
        onHeap.append(own).append(kLog);
        logName = onHeap;
    }
    const std::optional<std::size_t> log = indexOf(logName);
    if (log && (kind(*log) == EntryKind::File || kind(*log) == EntryKind::Unknown))
        return log;
    return std::nullopt;
}

namespace {
// A hash of a name's bytes, eight at a time: names are short, and the index is made for every
// folder examined and asked once for nearly every row.
std::uint64_t NameHash(std::string_view name) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    // The length is mixed in first, since a short tail is padded with zero bytes.
    std::uint64_t hash = name.size() * kMultiplier;
    std::size_t k = 0;
    for (; k + 8 <= name.size(); k += 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, name.data() + k, 8);
        hash = (hash ^ chunk) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    if (k < name.size())
        std::memcpy(&tail, name.data() + k, name.size() - k);
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 32);
}
} // namespace

void FolderEntries::indexNames() const {
    if (!m_byName.empty() || m_entries.empty())
        return;
    // The smallest power of two at least twice the entry count, but never under 2: for 5 entries,
    // 2, 4 and 8 are too small, so 16 places. The table is then at most half full.
    std::size_t places = 2;
    while (places < 2 * m_entries.size())
        places *= 2;
    m_byName.assign(places, 0);
    const std::size_t mask = places - 1;
    for (std::uint32_t i = 0; i < m_entries.size(); ++i) {
        std::size_t at = NameHash(name(i)) & mask;
        // Linear probing: a taken place passes on to the next, wrapping round through the mask.
        while (m_byName[at] != 0)
            at = (at + 1) & mask;
        m_byName[at] = i + 1;
    }
}

std::optional<std::size_t> FolderEntries::indexOf(std::string_view wanted) const {
    indexNames();
    if (m_byName.empty())
        return std::nullopt;
    const std::size_t mask = m_byName.size() - 1;
    // The probe stops at the first free place, and because the table is at most half full, there
    // always is one.
    for (std::size_t at = NameHash(wanted) & mask; m_byName[at] != 0; at = (at + 1) & mask) {
        const std::uint32_t i = m_byName[at] - 1;
        if (name(i) == wanted)
            return i;
    }
    return std::nullopt;
}

std::optional<EntryKind> FolderEntries::kindOf(std::string_view wanted) const {
    const std::optional<std::size_t> i = indexOf(wanted);
    if (!i)
        return std::nullopt;
    return kind(*i);
}
