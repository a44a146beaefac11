#include "RecentHeaderTexts.h"

#include <cstring>

namespace {
bool SameCodeUnits(const QString& a, const QString& b) {
    return a.size() == b.size() &&
           (a.constData() == b.constData() ||
            std::memcmp(a.constData(), b.constData(), std::size_t(a.size()) * sizeof(QChar)) == 0);
}
} // namespace

void RecentHeaderTexts::share(HeaderInfo& info) {
    share(m_kept[0], info.Type);
    share(m_kept[1], info.BOM);
    share(m_kept[2], info.Program);
    share(m_kept[3], info.Dest);
    share(m_kept[4], info.Char);
}

void RecentHeaderTexts::share(Kept& kept, QString& text) {
    // An empty text holds nothing to share, and a null one must stay null. A slot not used yet
    // holds an empty text, which no text here is equal to.
    if (text.isEmpty())
        return;
    for (const QString& held : kept.texts) {
        if (SameCodeUnits(held, text)) {
            if (held.constData() != text.constData())
                text = held;
            return;
        }
    }
    kept.texts[kept.next] = text;
    kept.next = (kept.next + 1) % kPerItem;
}
