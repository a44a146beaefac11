/*
 * Splits one GEDCOM line of text into level, cross-reference, tag and value by scanning indexes
 * over the UTF-16 data, with the text's size read as a NUL. The view overload does the work, and
 * the owning overload copies its views into strings that are reused.
 */
#include "GedcomLine.h"

namespace {
constexpr char16_t kNul = 0, kLf = 10, kCr = 13, kSpace = 32, kMark = 30;

// The character at i, with the text's size reading as the NUL that ends it.
inline char16_t At(const char16_t* data, qsizetype size, qsizetype i) {
    // Reading past the size gives NUL, so every scan stops at the end without its own bound check.
    return i < size ? data[i] : kNul;
}

inline bool IsLineEnd(char16_t c) {
    return c == kNul || c == kLf || c == kCr;
}
inline bool IsTokenEnd(char16_t c) {
    return IsLineEnd(c) || c == kSpace;
}

// Assigns without a fresh allocation when the field already has room (the fields are reused).
inline void Assign(QString& field, QStringView from) {
    if (from.isEmpty()) {
        if (!field.isEmpty())
            field.resize(0);
        return;
    }
    field.resize(0);
    field.append(from);
}

inline QStringView Part(const char16_t* from, qsizetype length) {
    // A zero length gives a null view, not an empty view into the text.
    return length == 0 ? QStringView() : QStringView(from, length);
}
} // namespace

bool AtGedcomTextEnd(const QString& text, qsizetype cursor) {
    return cursor >= text.size() || text.at(cursor).unicode() == kNul;
}

void SkipGedcomSpaces(const QString& text, qsizetype& cursor) {
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    while (At(data, text.size(), cursor) == kSpace)
        ++cursor;
}

void ReadGedcomLine(const QString& text, qsizetype& cursor, GedcomLine& line) {
    GedcomLineView view;
    ReadGedcomLine(text, cursor, view);
    line.Level = view.Level;
    Assign(line.Xref, view.Xref);
    Assign(line.Tag, view.Tag);
    Assign(line.Value, view.Value);
    Assign(line.MarkedValue, view.MarkedValue);
}

void ReadGedcomLine(const QString& text, qsizetype& cursor, GedcomLineView& line) {
    const auto* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    qsizetype i = cursor;
    auto skipSpaces = [&] {
        while (At(data, size, i) == kSpace)
            ++i;
    };

    // Level: one digit, or two when the first is 1 to 9.
    line.Level = -1;
    // For example, "05 NAME" reads as level 0 with tag "5" and value "NAME", and "123 X" reads as
    // level 12 with tag "3" and value "X".
    char16_t c = At(data, size, i);
    if (c >= '0' && c <= '9') {
        line.Level = c - '0';
        ++i;
        c = At(data, size, i);
        if (line.Level >= 1 && c >= '0' && c <= '9') {
            line.Level = line.Level * 10 + (c - '0');
            ++i;
        }
    }
    skipSpaces();

    // Any token beginning with "@" is taken whole, up to a space or line end, so "@I1@" keeps both
    // signs and "@bad" is kept as it is.
    if (At(data, size, i) == '@') {
        const qsizetype start = i;
        while (!IsTokenEnd(At(data, size, i)))
            ++i;
        line.Xref = Part(data + start, i - start);
        skipSpaces();
    } else {
        line.Xref = QStringView();
    }

    const qsizetype tagStart = i;
    while (!IsTokenEnd(At(data, size, i)))
        ++i;
    line.Tag = Part(data + tagStart, i - tagStart);
    skipSpaces();

    c = At(data, size, i);
    if (IsLineEnd(c)) {
        line.Value = QStringView();
        line.MarkedValue = QStringView();
    } else if (c == kMark) {
        ++i;
        const qsizetype start = i;
        // A marked value runs to the first character at or below code 13, so a tab also ends it,
        // and its trailing spaces are kept.
        while (At(data, size, i) > kCr)
            ++i;
        line.Value = QStringView();
        line.MarkedValue = Part(data + start, i - start);
    } else {
        const qsizetype start = i;
        while (!IsLineEnd(At(data, size, i)))
            ++i;
        qsizetype end = i;
        // Only trailing spaces are trimmed; tabs stay.
        while (end > start && data[end - 1] == kSpace)
            --end;
        line.Value = Part(data + start, end - start);
        line.MarkedValue = QStringView();
    }

    // CR, LF or CR LF each count as one line end, while LF CR counts as two, the CR making an
    // empty next line. A NUL is not stepped over, so the cursor stays at the text's end.
    if (At(data, size, i) == kCr)
        ++i;
    if (At(data, size, i) == kLf)
        ++i;
    cursor = i;
}
