/*
 * Escapes texts for terminal, TSV, CSV and JSON output, and reads TSV escapes back. A text holds
 * an undecodable byte as a lone low surrogate, and ForEachUnit walks every text once, pairing
 * surrogates, so each escaper only decides per unit what to write. UnescapeTsvField reverses
 * EscapeTsvField, the \xHH form included. EscapeCsvField first makes the text plain, by terminal
 * escapes or by U+FFFD, and only then quotes it.
 */
#include "TextEscaping.h"

#include "common/TextHelpers.h"

namespace {
// A lone surrogate in this range carries one byte: 0xDC80 stands for byte 0x80 and 0xDCFF for byte
// 0xFF.
constexpr char16_t kFirstByteEscape = 0xDC80;
constexpr char16_t kLastByteEscape = 0xDCFF;
constexpr char16_t kReplacement = 0xFFFD;

bool IsByteEscape(char16_t u) {
    return u >= kFirstByteEscape && u <= kLastByteEscape;
}
bool IsC0OrDel(char16_t u) {
    return u < 0x20 || u == 0x7F;
}
bool IsC1(char16_t u) {
    return u >= 0x80 && u <= 0x9F;
}

// Code units of text, with a well-formed surrogate pair passed to visit as two units and a lone
// surrogate flagged, so that callers need not repeat the pairing rule.
template <typename Visit> void ForEachUnit(const QString& text, Visit visit) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = text[i].unicode();
        // A high surrogate is paired only when a low one follows it; a low surrogate first, or a
        // high one at the end, goes to visit alone and flagged.
        if (QChar::isHighSurrogate(u) && i + 1 < n && text[i + 1].isLowSurrogate()) {
            visit(u, false);
            visit(text[++i].unicode(), false);
        } else {
            visit(u, QChar::isSurrogate(u));
        }
    }
}

// Lowercase and zero padded: value 0x1B with two digits after "\\x" appends \x1b.
void AppendHex(QString& out, const char* prefix, unsigned value, int digits) {
    out += QLatin1String(prefix);
    out += QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toLower();
}

// -1 when fewer than digits units remain or any unit is not a hex digit, so a caller tells a bad
// escape from the value 0.
int HexNumber(const QString& text, qsizetype from, int digits) {
    if (from + digits > text.size())
        return -1;
    int value = 0;
    for (int k = 0; k < digits; ++k) {
        const int digit = HexDigitValue(text[from + k]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}
} // namespace

bool HasUndecodableBytes(const QString& text) {
    bool found = false;
    ForEachUnit(text, [&](char16_t, bool lone) { found = found || lone; });
    return found;
}

QString WithReplacementCharacters(const QString& text) {
    if (!HasUndecodableBytes(text))
        return text;
    QString out;
    out.reserve(text.size());
    ForEachUnit(text, [&](char16_t u, bool lone) { out += QChar(lone ? kReplacement : u); });
    return out;
}

QString EscapeForTerminal(const QString& text) {
    QString out;
    out.reserve(text.size());
    ForEachUnit(text, [&](char16_t u, bool lone) {
        // Byte 0xFF, held as 0xDCFF, is written as \xff.
        if (lone && IsByteEscape(u))
            AppendHex(out, "\\x", u - 0xDC00, 2);
        else if (lone)
            AppendHex(out, "\\u", u, 4);
        else if (IsC0OrDel(u))
            AppendHex(out, "\\x", u, 2);
        else if (IsC1(u))
            AppendHex(out, "\\u", u, 4);
        else
            out += QChar(u);
    });
    return out;
}

QString EscapeTsvField(const QString& text, bool terminal) {
    QString out;
    out.reserve(text.size());
    ForEachUnit(text, [&](char16_t u, bool lone) {
        if (lone && IsByteEscape(u))
            AppendHex(out, "\\x", u - 0xDC00, 2);
        else if (lone)
            out += QChar(kReplacement);
        else if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (terminal && IsC0OrDel(u))
            AppendHex(out, "\\x", u, 2);
        else if (terminal && IsC1(u))
            AppendHex(out, "\\u", u, 4);
        else
            out += QChar(u);
    });
    return out;
}

QString UnescapeTsvField(const QString& field) {
    QString out;
    out.reserve(field.size());
    const qsizetype n = field.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (field[i] != QLatin1Char('\\')) {
            out += field[i];
            continue;
        }
        // A backslash at the very end, an unknown escape letter or bad hex digits all give a null
        // text.
        if (++i >= n)
            return {};
        const char16_t e = field[i].unicode();
        if (e == '\\') {
            out += QLatin1Char('\\');
        } else if (e == 't') {
            out += QLatin1Char('\t');
        } else if (e == 'n') {
            out += QLatin1Char('\n');
        } else if (e == 'r') {
            out += QLatin1Char('\r');
        } else if (e == 'x' || e == 'u') {
            const int digits = e == 'x' ? 2 : 4;
            const int value = HexNumber(field, i + 1, digits);
            if (value < 0)
                return {};
            // \x below 0x80 gives that unit itself; from 0x80 up it gives the byte's lone
            // surrogate, so \xff reads back as 0xDCFF, as EscapeTsvField wrote it.
            out += QChar(char16_t(e == 'x' && value >= 0x80 ? 0xDC00 + value : value));
            i += digits;
        } else {
            return {};
        }
    }
    // A null result means failure, so a valid empty field must come back empty but not null.
    if (out.isNull())
        out = QLatin1String("");
    return out;
}

QString EscapeCsvField(const QString& text, bool terminal) {
    const QString plain = terminal ? EscapeForTerminal(text) : WithReplacementCharacters(text);
    // Only a comma, quote, CR or LF makes the field quoted, and a quote inside is doubled: a"b
    // becomes "a""b".
    const bool quote = plain.contains(QLatin1Char(',')) || plain.contains(QLatin1Char('"')) ||
                       plain.contains(QLatin1Char('\n')) || plain.contains(QLatin1Char('\r'));
    if (!quote)
        return plain;
    QString out;
    out.reserve(plain.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : plain) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString JsonString(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    ForEachUnit(text, [&](char16_t u, bool lone) {
        // A lone surrogate has no UTF-8 form, so JSON gets U+FFFD; the exact bytes travel in
        // NameBytes and PathBytes.
        if (lone)
            out += QChar(kReplacement);
        else if (u == '"')
            out += QLatin1String("\\\"");
        else if (u == '\\')
            out += QLatin1String("\\\\");
        else if (u == '\n')
            out += QLatin1String("\\n");
        else if (u == '\r')
            out += QLatin1String("\\r");
        else if (u == '\t')
            out += QLatin1String("\\t");
        else if (IsC0OrDel(u) || IsC1(u))
            AppendHex(out, "\\u", u, 4);
        else
            out += QChar(u);
    });
    out += QLatin1Char('"');
    return out;
}
