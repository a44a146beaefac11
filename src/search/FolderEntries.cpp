#include "FolderEntries.h"

#include "NativePath.h"

#include <algorithm>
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
    // Asked for nearly every row: the log's name is put together on the stack when it fits.
    static constexpr std::string_view kLog = ".log";
    const std::string_view own = name(i);
    char onStack[512];
    std::string onHeap;
    std::string_view logName;
    if (own.size() + kLog.size() <= sizeof onStack) {
        std::memcpy(onStack, own.data(), own.size());
        std::memcpy(onStack + own.size(), kLog.data(), kLog.size());
        logName = std::string_view(onStack, own.size() + kLog.size());
    } else {
        onHeap.append(own).append(kLog);
        logName = onHeap;
    }
    const std::optional<EntryKind> kind = kindOf(logName);
    if (kind == EntryKind::File || kind == EntryKind::Unknown)
        return kind;
    return std::nullopt;
}

void FolderEntries::indexNames() const {
    if (m_byName.size() == m_entries.size())
        return;
    m_byName.resize(m_entries.size());
    for (std::uint32_t i = 0; i < m_byName.size(); ++i)
        m_byName[i] = i;
    std::sort(m_byName.begin(), m_byName.end(),
              [this](std::uint32_t a, std::uint32_t b) { return name(a) < name(b); });
}

std::optional<EntryKind> FolderEntries::kindOf(std::string_view wanted) const {
    indexNames();
    const auto it = std::lower_bound(
        m_byName.begin(), m_byName.end(), wanted,
        [this](std::uint32_t i, std::string_view value) { return name(i) < value; });
    if (it == m_byName.end() || name(*it) != wanted)
        return std::nullopt;
    return kind(*it);
}
