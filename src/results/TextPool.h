#pragma once

#include <QString>
#include <string_view>
#include <unordered_map>
#include <vector>

// Texts that many rows share (a header's type, program, destination, character set and mark,
// and the folder), each kept once; a row holds its number in the pool. Numbers stay valid until
// clear().
class TextPool {
public:
    quint32 intern(const QString& text);
    const QString& text(quint32 id) const { return m_texts[id]; }
    quint32 size() const { return quint32(m_texts.size()); }
    void clear();

private:
    // Qt 6.4's own string hash leaves the upper halves of the vector registers in use, and
    // every string comparison after it then runs several times slower on some processors:
    // looking up a row's texts cost more than all the rest of appending it.
    struct TextHash {
        std::size_t operator()(const QString& text) const noexcept {
            return std::hash<std::u16string_view>()(std::u16string_view(
                reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size())));
        }
    };
    std::vector<QString> m_texts;
    std::unordered_map<QString, quint32, TextHash> m_ids;
};
