#pragma once

#include <QHash>
#include <QString>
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
    std::vector<QString> m_texts;
    QHash<QString, quint32> m_ids;
};
