/*
 * Gives each distinct text one number, its index in m_texts, until clear() drops them all.
 */
#include "TextPool.h"

quint32 TextPool::intern(const QString& text) {
    const auto [at, added] = m_ids.try_emplace(text, quint32(m_texts.size()));
    if (added)
        m_texts.push_back(text);
    return at->second;
}

void TextPool::clear() {
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_ids = {};
}
