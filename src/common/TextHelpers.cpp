/*
 * Small string helpers: fields split at a character, counted nouns, upper case that keeps every
 * position, path extensions, trimming and hexadecimal digits.
 */
#include "TextHelpers.h"

QString NthField(QStringView text, QChar c, int n) {
    if (n < 1)
        return {};
    qsizetype start = 0;
    // This skips n-1 separators. NthField("a,b,c", ',', 2) starts at 2 and ends at 3, giving "b",
    // while n = 4 runs out of commas and gives empty, which is the same result as an empty piece.
    for (int piece = 1; piece < n; ++piece) {
        const qsizetype next = text.indexOf(c, start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    qsizetype end = text.indexOf(c, start);
    if (end < 0)
        end = text.size();
    return text.mid(start, end - start).toString();
}

QString CountPhrase(qint64 n, const QString& noun) {
    QString phrase = QString::number(n) + QLatin1Char(' ') + noun;
    // Any count but exactly 1, including 0 and negatives, gets the plural "s".
    if (n != 1)
        phrase += QLatin1Char('s');
    return phrase;
}

QString UpperCodeUnits(QStringView text) {
    QString upper(text.size(), Qt::Uninitialized);
    QChar* out = upper.data();
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = UpperCodeUnit(text[i]);
    return upper;
}

bool UpperCodeUnitsEqual(QStringView text, QLatin1StringView upper) {
    if (text.size() != upper.size())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (UpperCodeUnit(text[i]) != QLatin1Char(upper[i]))
            return false;
    return true;
}

bool IsPathSeparator(QChar c) {
#ifdef Q_OS_WIN
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
#else
    return c == QLatin1Char('/');
#endif
}

QString ExtensionOf(QStringView path) {
    // The scan runs backwards and stops at the first separator, so a dot in a folder name never
    // counts: "a.b/c" gives empty, "x.tar.gz" gives ".gz", and ".profile" gives itself.
    for (qsizetype i = path.size() - 1; i >= 0; --i) {
        const QChar c = path[i];
        if (IsPathSeparator(c))
            return {};
        if (c == QLatin1Char('.'))
            return path.mid(i).toString();
    }
    return {};
}

QString TrimBlanksAndControls(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only code units up to 32 (blank and the C0 controls) are cut; DEL and non-breaking space
    // stay.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin).toString();
}

int HexDigitValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}
