#include "TextPool.h"

quint32 TextPool::intern(const QString& text) {
    const auto found = m_ids.constFind(text);
    if (found != m_ids.constEnd())
        return found.value();
    const quint32 id = quint32(m_texts.size());
    m_texts.push_back(text);
    m_ids.insert(text, id);
    return id;
}

void TextPool::clear() {
    m_texts.clear();
    m_texts.shrink_to_fit();
    m_ids.clear();
}
