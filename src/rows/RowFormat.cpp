#include "RowFormat.h"

#include "TextEscaping.h"
#include "common/DateTimeValue.h"
#include "common/NumberText.h"
#include "platform/NativePath.h"
#include "results/RawNumbers.h"

#include <QStringList>
#include <bit>
#include <charconv>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {
const QStringList kFieldNames = {QStringLiteral("Name"),         QStringLiteral("Path"),
                                 QStringLiteral("Size"),         QStringLiteral("SizeRaw"),
                                 QStringLiteral("DateModified"), QStringLiteral("DateModifiedRaw"),
                                 QStringLiteral("LogFileDate"),  QStringLiteral("LogFileDateRaw"),
                                 QStringLiteral("Type"),         QStringLiteral("Program"),
                                 QStringLiteral("Dest"),         QStringLiteral("Char"),
                                 QStringLiteral("BOM")};
const QString kNameBytes = QStringLiteral("NameBytes");
const QString kPathBytes = QStringLiteral("PathBytes");

// Machine-readable numbers: a decimal point whatever the user's locale.
QStringList FieldTexts(const FoundFile& f) {
    return {f.Name,         f.Path,
            f.SizeText(),   PlainNumberText(f.SizeRaw),
            f.DateModified, QString::number(f.DateModifiedRaw, 'g', 15),
            f.LogFileDate,  QString::number(f.LogFileDateRaw, 'g', 15),
            f.Type,         f.Program,
            f.Dest,         f.Char,
            f.BOM};
}

QString ExactBytes(const QString& name) {
    if (!HasUndecodableBytes(name))
        return {};
    return QString::fromLatin1(EncodeNativePath(name).toBase64());
}

// Whether no unit of text is one that a TSV field escapes, on a terminal or not: no control
// character, backslash, DEL, C1 control or surrogate (a lone one stands for an undecodable byte).
bool NeedsNoTsvEscape(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == '\\' || (u >= 0x7F && u < 0xA0) || (u >= 0xD800 && u < 0xE000))
            return false;
    }
    return true;
}

// A field's text as UTF-8: plain ASCII is copied unit by unit, the rest encoded by Qt.
void AppendUtf8(QByteArray& out, QStringView text) {
    const qsizetype start = out.size();
    const qsizetype n = text.size();
    out.resize(start + n);
    char* to = out.data() + start;
    const char16_t* from = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        if (from[i] >= 0x80) {
            out.truncate(start + i);
            out += text.sliced(i).toUtf8();
            return;
        }
        to[i] = char(from[i]);
    }
}

// Copies text's units to `to` as bytes; whether every one was printable ASCII other than the
// backslash, that is a TSV field's own bytes. Eight units at a time where the processor can
// (every x86-64 can), without a branch per unit elsewhere.
bool CopyIfPlainAscii(char* to, QStringView text) {
    const char16_t* from = text.utf16();
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool escapeOrEncode = false;
#ifdef __SSE2__
    __m128i outside = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        // Signed compares: a unit from 0x8000 up reads as negative, that is below the space.
        outside = _mm_or_si128(outside, _mm_cmplt_epi16(units, _mm_set1_epi16(0x20)));
        outside = _mm_or_si128(outside, _mm_cmpgt_epi16(units, _mm_set1_epi16(0x7E)));
        outside = _mm_or_si128(outside, _mm_cmpeq_epi16(units, _mm_set1_epi16('\\')));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), _mm_packus_epi16(units, units));
    }
    escapeOrEncode = _mm_movemask_epi8(outside) != 0;
#endif
    for (; i < n; ++i) {
        const char16_t u = from[i];
        escapeOrEncode |= (char16_t(u - 0x20) >= 0x5F) | (u == u'\\');
        to[i] = char(u);
    }
    return !escapeOrEncode;
}

// A TSV field: escaped only when it holds something to escape. Printable ASCII, nearly every
// field, is copied in the same pass that checks it.
void AppendTsvField(QByteArray& out, const QString& text, bool terminal) {
    const qsizetype start = out.size();
    out.resize(start + text.size());
    if (CopyIfPlainAscii(out.data() + start, text))
        return;
    out.truncate(start);
    if (NeedsNoTsvEscape(text))
        AppendUtf8(out, text);
    else
        AppendUtf8(out, EscapeTsvField(text, terminal));
}

QByteArray TsvRow(const FoundFile& row, bool terminal) {
    const QStringList texts = FieldTexts(row);
    QString line;
    line.reserve(256);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += QLatin1Char('\t');
        if (NeedsNoTsvEscape(texts[i]))
            line += texts[i];
        else
            line += EscapeTsvField(texts[i], terminal);
    }
    line += QLatin1Char('\n');
    return line.toUtf8();
}

QByteArray CsvRow(const FoundFile& row, bool terminal) {
    QStringList texts = FieldTexts(row);
    texts << ExactBytes(row.Name) << ExactBytes(row.Path);
    QString line;
    line.reserve(256);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            line += QLatin1Char(',');
        line += EscapeCsvField(texts[i], terminal);
    }
    line += QLatin1Char('\n');
    return line.toUtf8();
}

// A raw date as its TSV and CSV text and the table's raw cell state it: at most 15 significant
// digits, so that every format and the window's export agree on one number.
QString JsonNumber(double value) {
    return QString::number(ReadBackValue(value), 'g', QLocale::FloatingPointShortest);
}

QString JsonDate(double value) {
    const QString text = IsoDateTimeText(value);
    return text.isNull() ? QStringLiteral("null") : JsonString(text);
}

QByteArray JsonRow(const FoundFile& row) {
    const QStringList texts = FieldTexts(row);
    QStringList members;
    members.reserve(kFieldNames.size() + 4);
    for (qsizetype i = 0; i < kFieldNames.size(); ++i) {
        const QString& key = kFieldNames[i];
        QString value;
        if (key == QLatin1String("SizeRaw"))
            value = QString::number(row.SizeRaw);
        else if (key == QLatin1String("DateModifiedRaw"))
            value = JsonNumber(row.DateModifiedRaw);
        else if (key == QLatin1String("LogFileDateRaw"))
            value = JsonNumber(row.LogFileDateRaw);
        else
            value = JsonString(texts[i]);
        members << JsonString(key) + QLatin1Char(':') + value;
    }
    members << JsonString(QStringLiteral("DateModifiedISO")) + QLatin1Char(':') +
                   JsonDate(row.DateModifiedRaw);
    members << JsonString(QStringLiteral("LogFileDateISO")) + QLatin1Char(':') +
                   JsonDate(row.LogFileDateRaw);
    const QString nameBytes = ExactBytes(row.Name);
    if (!nameBytes.isEmpty())
        members << JsonString(kNameBytes) + QLatin1Char(':') + JsonString(nameBytes);
    const QString pathBytes = ExactBytes(row.Path);
    if (!pathBytes.isEmpty())
        members << JsonString(kPathBytes) + QLatin1Char(':') + JsonString(pathBytes);
    return (QLatin1Char('{') + members.join(QLatin1Char(',')) + QStringLiteral("}\n")).toUtf8();
}

QByteArray NulEndedPath(const FoundFile& row, bool terminal) {
    const QString full = row.FullName();
    QByteArray bytes = terminal ? EscapeForTerminal(full).toUtf8() : EncodeNativePath(full);
    bytes += '\0';
    return bytes;
}
} // namespace

QByteArray RowFormatHeader(RowFormat format) {
    switch (format) {
    case RowFormat::Tsv:
        return (kFieldNames.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8();
    case RowFormat::Csv:
        return (kFieldNames.join(QLatin1Char(',')) + QLatin1Char(',') + kNameBytes +
                QLatin1Char(',') + kPathBytes + QLatin1Char('\n'))
            .toUtf8();
    case RowFormat::Json:
    case RowFormat::NulSeparatedPaths:
        break;
    }
    return {};
}

QByteArray FormatRow(const FoundFile& row, RowFormat format, bool terminal) {
    switch (format) {
    case RowFormat::Tsv:
        return TsvRow(row, terminal);
    case RowFormat::Csv:
        return CsvRow(row, terminal);
    case RowFormat::Json:
        return JsonRow(row);
    case RowFormat::NulSeparatedPaths:
        return NulEndedPath(row, terminal);
    }
    return {};
}

void RowWriter::append(QByteArray& out, const FoundFile& row) {
    if (m_format == RowFormat::Tsv)
        appendTsv(out, row);
    else
        out += FormatRow(row, m_format, m_terminal);
}

const QByteArray& RowWriter::rawDateText(NumberText& last, double value) {
    if (last.text.isNull() || std::bit_cast<quint64>(last.value) != std::bit_cast<quint64>(value)) {
        last.value = value;
        last.text = QString::number(value, 'g', 15).toLatin1();
    }
    return last.text;
}

// The same bytes as TsvRow, without a text per field and a text per line. Nearly every row is
// printable ASCII throughout: it is copied in one pass into room made once, and only a row with
// something to escape or to encode is written again field by field.
void RowWriter::appendTsv(QByteArray& out, const FoundFile& row) {
    const QByteArray& modifiedRaw = rawDateText(m_dateModifiedRaw, row.DateModifiedRaw);
    const QByteArray& logRaw = rawDateText(m_logFileDateRaw, row.LogFileDateRaw);
    char digits[24];
    // Room for any 64-bit number: the same digits as QString::number.
    const std::to_chars_result size = std::to_chars(digits, digits + sizeof digits, row.SizeRaw);
    const qsizetype sizeDigits = size.ptr - digits;

    const QString sizeText = row.SizeText();
    const QString* const lastTexts[] = {&row.Type, &row.Program, &row.Dest, &row.Char, &row.BOM};
    qsizetype length = row.Name.size() + row.Path.size() + sizeText.size() + sizeDigits +
                       row.DateModified.size() + modifiedRaw.size() + row.LogFileDate.size() +
                       logRaw.size() + 12 + 1; // the tabs and the line end
    for (const QString* text : lastTexts)
        length += text->size();
    const qsizetype start = out.size();
    out.resize(start + length);
    char* to = out.data() + start;
    bool plain = true;
    const auto text = [&](const QString& t) {
        plain &= CopyIfPlainAscii(to, t);
        to += t.size();
        *to++ = '\t';
    };
    const auto bytes = [&](const char* from, qsizetype n) {
        std::memcpy(to, from, size_t(n));
        to += n;
        *to++ = '\t';
    };
    text(row.Name);
    text(row.Path);
    text(sizeText);
    bytes(digits, sizeDigits);
    text(row.DateModified);
    bytes(modifiedRaw.constData(), modifiedRaw.size());
    text(row.LogFileDate);
    bytes(logRaw.constData(), logRaw.size());
    for (const QString* t : lastTexts)
        text(*t);
    to[-1] = '\n'; // in place of the tab after the last field
    if (plain)
        return;

    out.truncate(start);
    AppendTsvField(out, row.Name, m_terminal);
    out += '\t';
    AppendTsvField(out, row.Path, m_terminal);
    out += '\t';
    AppendTsvField(out, sizeText, m_terminal);
    out += '\t';
    out.append(digits, sizeDigits);
    out += '\t';
    AppendTsvField(out, row.DateModified, m_terminal);
    out += '\t';
    out += modifiedRaw;
    out += '\t';
    AppendTsvField(out, row.LogFileDate, m_terminal);
    out += '\t';
    out += logRaw;
    for (const QString* t : lastTexts) {
        out += '\t';
        AppendTsvField(out, *t, m_terminal);
    }
    out += '\n';
}

QString IsoDateTimeText(double value) {
    if (value == 0)
        return {};
    const QDateTime local = FromDateTimeValue(value);
    const QTime time = local.time();
    QString text = local.toString(time.msec() != 0 ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")
                                                   : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    const int offset = local.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    text += offset < 0 ? QLatin1Char('-') : QLatin1Char('+');
    text += QStringLiteral("%1:%2")
                .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}
