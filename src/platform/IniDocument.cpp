/*
 * Keeps a settings file as a vector of lines, each holding its raw bytes and what interpret made
 * of them: a group header, a broken header, a name=value entry, or anything else. parse splits the
 * bytes on LF and tracks the current group as it goes; serialize joins the raw bytes back, with a
 * final LF only if the input had one. read and write search the lines from the end. write either
 * rewrites one entry's raw bytes or inserts a new line through insertLine. QuoteIniValue and
 * UnquoteIniValue turn values into the escaped quoted form and back.
 */
#include "IniDocument.h"

#include "common/TextHelpers.h"

#include <optional>

namespace {
bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}
} // namespace

QString QuoteIniValue(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 32 || u == 0x7F) {
            out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
        } else if (c.isSurrogate()) {
            // A proper pair is written as it is; a lone half has no UTF-8 form and is escaped.
            const bool pairStart =
                c.isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate();
            if (pairStart) {
                out += c;
                out += value[++i];
            } else {
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            }
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

bool UnquoteIniValue(QStringView text, QString& value) {
    value.clear();
    text = text.trimmed();
    if (!text.startsWith(QLatin1Char('"'))) {
        value = text.toString();
        return true;
    }
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text[i];
        // The text was trimmed, so blanks after the closing quote pass, while "a"x fails.
        if (c == QLatin1Char('"'))
            return i == text.size() - 1; // anything after the closing quote is damage
        if (c != QLatin1Char('\\')) {
            value += c;
            continue;
        }
        if (++i >= text.size())
            return false;
        switch (text[i].unicode()) {
        case '"':
            value += QLatin1Char('"');
            break;
        case '\\':
            value += QLatin1Char('\\');
            break;
        case 'n':
            value += QLatin1Char('\n');
            break;
        case 'r':
            value += QLatin1Char('\r');
            break;
        case 't':
            value += QLatin1Char('\t');
            break;
        case 'u': {
            // The four digits sit at i+1 to i+4, so i+4 must be a valid index; even four digits at
            // the very end leave no closing quote, and the loop then ends in false.
            if (i + 4 >= text.size())
                return false;
            int code = 0;
            for (int k = 1; k <= 4; ++k) {
                const int d = HexDigitValue(text[i + k]);
                if (d < 0)
                    return false;
                code = code * 16 + d;
            }
            value += QChar(char16_t(code));
            i += 4;
            break;
        }
        default:
            return false;
        }
    }
    return false; // no closing quote
}

// Classifies one raw line given the group in force before it; the raw bytes are kept in every
// case, so serialize writes the line back unchanged.
IniDocument::Line IniDocument::interpret(const QByteArray& raw, bool first,
                                         const std::optional<QString>& currentGroup) {
    Line line;
    line.raw = raw;
    // Invalid UTF-8 becomes replacement characters; such a line is damaged, the rest is not.
    QString text = QString::fromUtf8(raw);
    if (first && text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1); // a byte-order mark an editor put there
    const QStringView trimmed = QStringView(text).trimmed();
    if (trimmed.startsWith(QLatin1Char('['))) {
        if (!trimmed.endsWith(QLatin1Char(']'))) {
            line.kind = Kind::BrokenGroup; // values under it belong nowhere
            return line;
        }
        line.kind = Kind::Group;
        line.group = trimmed.mid(1, trimmed.size() - 2).trimmed().toString();
        return line;
    }
    // Outside any group, or as a comment, the line stays Other.
    if (!currentGroup || trimmed.startsWith(QLatin1Char(';')) ||
        trimmed.startsWith(QLatin1Char('#')))
        return line;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    // eq <= 0 rejects a line with no '=' and one starting with '=', which would have an empty
    // name; a value that does not unquote leaves the line Other, kept but never read.
    if (eq <= 0 || !UnquoteIniValue(trimmed.mid(eq + 1), line.value))
        return line;
    line.kind = Kind::Entry;
    line.group = *currentGroup;
    line.name = trimmed.left(eq).trimmed().toString();
    return line;
}

IniDocument IniDocument::parse(const QByteArray& bytes) {
    IniDocument doc;
    if (bytes.isEmpty())
        return doc;
    QList<QByteArray> raws = bytes.split('\n');
    // A trailing LF leaves an empty last piece: "a\nb\n" splits into a, b and an empty piece,
    // which is dropped, while "a\nb" gives a and b and sets the flag. A CR before each LF stays in
    // the raw bytes.
    doc.m_endsWithoutNewline = !raws.last().isEmpty();
    if (!doc.m_endsWithoutNewline)
        raws.removeLast();
    doc.m_lines.reserve(size_t(raws.size()));
    std::optional<QString> current;
    for (const QByteArray& raw : raws) {
        // The list is empty only before the first line, so the byte-order mark check applies to
        // that line alone.
        doc.m_lines.push_back(interpret(raw, doc.m_lines.empty(), current));
        const Line& line = doc.m_lines.back();
        // After a broken header, current is reset, so entries stay Other until the next proper
        // header.
        if (line.kind == Kind::Group)
            current = line.group;
        else if (line.kind == Kind::BrokenGroup)
            current.reset();
    }
    return doc;
}

QByteArray IniDocument::serialize() const {
    QByteArray out;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i].raw;
        // The last line gets an LF only if the input ended with one, so serialize after parse
        // gives back the same bytes; "\n" parses to one empty line and serializes to "\n" again.
        if (i + 1 < m_lines.size() || !m_endsWithoutNewline)
            out += '\n';
    }
    return out;
}

qsizetype IniDocument::lastGroupLine(const QString& group) const {
    // Searching from the end means that among repeated headers of the group, the last one is
    // found.
    for (qsizetype i = qsizetype(m_lines.size()) - 1; i >= 0; --i)
        if (m_lines[size_t(i)].kind == Kind::Group && SameName(m_lines[size_t(i)].group, group))
            return i;
    return -1;
}

void IniDocument::insertLine(qsizetype after, Line line) {
    // A line added to a file with CR LF line ends gets them too.
    if (after >= 0 && m_lines[size_t(after)].raw.endsWith('\r'))
        line.raw += '\r';
    if (after + 1 == qsizetype(m_lines.size()))
        m_endsWithoutNewline = false; // the line before the new last one needs its line end
    // An after of -1 puts the line first.
    m_lines.insert(m_lines.begin() + (after + 1), std::move(line));
}

bool IniDocument::hasGroup(const QString& group) const {
    return lastGroupLine(group) >= 0;
}

void IniDocument::ensureGroup(const QString& group) {
    if (hasGroup(group))
        return;
    // For an empty document last is -1, so no blank line is added and the header goes in at index
    // 0. After a last line a=1\r, the blank line takes the \r, and the header after it does too.
    const qsizetype last = qsizetype(m_lines.size()) - 1;
    if (last >= 0 && !m_lines[size_t(last)].raw.trimmed().isEmpty())
        insertLine(last, Line{}); // a blank line between groups
    Line header;
    header.kind = Kind::Group;
    header.group = group;
    header.raw = (QLatin1Char('[') + group + QLatin1Char(']')).toUtf8();
    insertLine(qsizetype(m_lines.size()) - 1, std::move(header));
}

bool IniDocument::read(const QString& group, const QString& name, QString& value) const {
    value.clear();
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        // Each entry recorded its group at parse time, so entries under repeated headers of the
        // same group all match.
        if (it->kind == Kind::Entry && SameName(it->group, group) && SameName(it->name, name)) {
            value = it->value;
            return true;
        }
    }
    return false;
}

void IniDocument::write(const QString& group, const QString& name, const QString& value) {
    // Searching from the end changes the same line that read would return.
    for (auto it = m_lines.rbegin(); it != m_lines.rend(); ++it) {
        if (it->kind != Kind::Entry || !SameName(it->group, group) || !SameName(it->name, name))
            continue;
        if (it->value == value)
            return; // the line stays exactly as it was written
        // The name keeps its spelling and the line its line end; only the value changes.
        const bool cr = it->raw.endsWith('\r');
        // Everything up to the first '=' stays, the same '=' interpret split at; for example, "
        // Size = 10" written with 12 becomes " Size =\"12\"".
        it->raw = it->raw.left(it->raw.indexOf('=') + 1) + QuoteIniValue(value).toUtf8();
        if (cr)
            it->raw += '\r';
        it->value = value;
        return;
    }
    // With no entry yet, the value goes into the section under the group's last header, which
    // exists from here on.
    ensureGroup(group);
    // After the group's last value (or its header), not after comments or blank lines that
    // lead into the next group.
    qsizetype after = lastGroupLine(group);
    // For lines [G], a=1, ;note, a blank line, [H], after stops at a=1, so the new entry goes
    // before the comment; damaged lines that are not comments also move it.
    for (qsizetype i = after + 1; i < qsizetype(m_lines.size()); ++i) {
        const Line& line = m_lines[size_t(i)];
        if (line.kind == Kind::Group || line.kind == Kind::BrokenGroup)
            break;
        const QByteArray trimmed = line.raw.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(';') && !trimmed.startsWith('#'))
            after = i;
    }
    Line entry;
    entry.kind = Kind::Entry;
    entry.group = group;
    entry.name = name;
    entry.value = value;
    // The name is written as given and the value is always quoted.
    entry.raw = (name + QLatin1Char('=') + QuoteIniValue(value)).toUtf8();
    insertLine(after, std::move(entry));
}
