#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The text of one settings file: groups of named text values. Names are compared without
// regard to letter case, as registry names are. Every text survives a write and a read exactly:
// values are written in double quotes with backslash escapes, so blanks at either end,
// quotes, "=", ";", "#", line ends, control characters and lone surrogates all come back.
//
// The file is kept line by line as it was read: comments, blank lines, damaged lines, groups
// and names nobody asked for are written back byte for byte in their places. A write changes
// only the line of the value it writes, or adds one line to its group.
class IniDocument {
public:
    // Reads what can be read: a damaged line is not understood, but kept.
    static IniDocument parse(const QByteArray& bytes);
    QByteArray serialize() const;

    bool hasGroup(const QString& group) const;
    // When a name appears more than once in a group, the last line counts.
    bool read(const QString& group, const QString& name, QString& value) const;
    void write(const QString& group, const QString& name, const QString& value);
    void ensureGroup(const QString& group);

private:
    enum class Kind {
        Other,       // blank, comment, damaged, or outside any group
        Group,       // "[name]"
        BrokenGroup, // starts with "[" without the closing "]": ends the group before it
        Entry,       // name=value inside a group
    };
    struct Line {
        QByteArray raw; // as in the file, without its "\n"
        Kind kind = Kind::Other;
        QString group; // the group an Entry belongs to, or a Group's own name
        QString name;
        QString value;
    };
    static Line interpret(const QByteArray& raw, bool first,
                          const std::optional<QString>& currentGroup);
    qsizetype lastGroupLine(const QString& group) const;
    void insertLine(qsizetype after, Line line);

    std::vector<Line> m_lines;
    bool m_endsWithoutNewline = false;
};

// The escaped, quoted form of a value, and back. Unquoted text (a hand-edited file) is taken
// with its surrounding blanks removed.
QString QuoteIniValue(const QString& value);
bool UnquoteIniValue(QStringView text, QString& value);
