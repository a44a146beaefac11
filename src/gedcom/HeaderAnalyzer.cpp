#include "HeaderAnalyzer.h"

#include "GedcomLine.h"
#include "HeaderVersion.h"
#include "common/TextDecoding.h"
#include "common/TextHelpers.h"
#include "platform/NativeFile.h"

#include <array>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace Qt::StringLiterals;

namespace {

const QString kDashes = QStringLiteral("---");

// A tag is a few units long: compared here rather than through a call per name.
bool IsOneOf(QStringView tag, std::initializer_list<QLatin1StringView> names) {
    for (QLatin1StringView name : names) {
        if (tag.size() != name.size())
            continue;
        qsizetype i = 0;
        while (i < tag.size() && tag[i].unicode() == name[i].unicode())
            ++i;
        if (i == tag.size())
            return true;
    }
    return false;
}

// The twelve characters "0 HEAD" in UTF-16 read byte by byte: little-endian puts the zero after
// each character, big-endian before it.
bool StartsWithMarklessUtf16Head(const QString& text, bool littleEndian) {
    static constexpr char kHead[] = "0 HEAD";
    if (text.size() < 12)
        return false;
    for (int k = 0; k < 6; ++k) {
        const char16_t ch = char16_t(kHead[k]);
        const char16_t first = text[2 * k].unicode();
        const char16_t second = text[2 * k + 1].unicode();
        if (littleEndian ? (first != ch || second != 0) : (first != 0 || second != ch))
            return false;
    }
    return true;
}

QString DescribeMark(ByteOrderMark mark) {
    switch (mark) {
    case ByteOrderMark::Utf8:
        return QStringLiteral("EF BB BF (UTF-8)");
    case ByteOrderMark::Utf16BE:
        return QStringLiteral("FE FF (UTF-16, big-endian)");
    case ByteOrderMark::Utf16LE:
        return QStringLiteral("FF FE (UTF-16, little-endian)");
    case ByteOrderMark::None:
        break;
    }
    return kDashes;
}

// Working state of one analysis.
struct HeaderWalk {
    HeaderInfo info;
    VersionFacts facts;
    QString embeddedPrefix;
    QString eventPrefix;
    QString locationsSuffix;
    QString form;
    QStringView blockTag; // in the text walked

    bool inGedcBlock() const { return IsOneOf(blockTag, {"GEDC"_L1, "GEDCOM"_L1}); }
    bool inSourceBlock() const {
        return IsOneOf(blockTag, {"SOUR"_L1, "SOURCE"_L1, "SYST"_L1, "HS"_L1});
    }

    void examine(const GedcomLineView& line) {
        if (line.Level == 1)
            blockTag = line.Tag;
        const QStringView tag = line.Tag;
        if (inGedcBlock()) {
            if (IsOneOf(tag, {"VERS"_L1, "VERSION"_L1})) {
                facts.statedVersion =
                    line.Value.isEmpty() ? QStringLiteral("provided") : line.Value.toString();
                facts.gedcVersionSeen = true;
            } else if (tag == QLatin1String("_EXTENDED_LOCATIONS")) {
                locationsSuffix = QStringLiteral("EL");
            } else if (tag == QLatin1String("FORM") && line.Level == 2) {
                form = line.Value.toString();
            } else if (tag == QLatin1String("FORM") && line.Level == 3 &&
                       line.Value == QLatin1String("EVENT")) {
                eventPrefix = QStringLiteral("Event");
            }
            return;
        }
        const bool source = inSourceBlock();
        if (IsOneOf(tag, {"DEST"_L1, "DESTINATION"_L1, "HD"_L1}) && info.Dest == kDashes) {
            info.Dest = line.Value.toString();
        } else if (source && line.Level == 1 && info.Program == kDashes && !line.Value.isEmpty()) {
            info.Program = line.Value.toString();
        } else if (source && IsOneOf(tag, {"NAME"_L1, "SOUR"_L1}) && info.Program == kDashes &&
                   !line.Value.isEmpty()) {
            info.Program = line.Value.toString();
        } else if (source && IsOneOf(tag, {"VERS"_L1, "VERSION"_L1})) {
            info.Program += QLatin1Char(' ');
            info.Program += line.Value;
            facts.sourceVersionSeen = true;
        } else if (source && IsOneOf(tag, {"ADR3"_L1, "EMAIL"_L1, "FAX"_L1, "WWW"_L1})) {
            facts.addressSeen = true;
        } else if (!source && IsOneOf(tag, {"CHAR"_L1, "CHARACTER"_L1}) && info.Char == kDashes) {
            info.Char = line.Value.toString();
        }
    }

    void walk(const QString& text) {
        GedcomLineView line;
        qsizetype cursor = 0;
        ReadGedcomLine(text, cursor, line); // the header line itself
        SkipGedcomSpaces(text, cursor);
        ReadGedcomLine(text, cursor, line);
        facts.systSecond = line.Tag == QLatin1String("SYST");
        // The line that brings the cursor to the end is never examined: the window may cut it.
        while (!AtGedcomTextEnd(text, cursor)) {
            if (line.Level == 0)
                break;
            examine(line);
            SkipGedcomSpaces(text, cursor);
            ReadGedcomLine(text, cursor, line);
        }
    }
};

// The decoded text from where the header may start, and whether text in front was dropped.
struct HeaderText {
    QString text;
    bool embedded = false;
    bool searched = false; // the ".ged" search for "0 HEAD" has been made
};

// How much of bytes (markless text from where the header starts, without NUL) the header walk
// can read: up to the end of the first level-0 line after the first line. The walk stops at that
// line whatever follows it, so the rest of the window need not be decoded. A line starts after
// CR or LF; the walk skips the spaces in front of its level. Only ASCII bytes are looked at, and
// no other byte decodes to ASCII.
// Where "0 HEAD" first stands in bytes, or -1; most often at the very start.
qsizetype HeadAt(QByteArrayView bytes) {
    static constexpr QByteArrayView kHead("0 HEAD");
    return bytes.startsWith(kHead) ? 0 : bytes.indexOf(kHead);
}

// The first CR or LF at or after i, else size. Sixteen bytes at a time where the processor
// allows: this runs over every header line of every file examined.
qsizetype LineBreakFrom(const char* data, qsizetype i, qsizetype size) {
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; i + 16 <= size; i += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf)));
        if (hits != 0)
            return i + qsizetype(__builtin_ctz(unsigned(hits)));
    }
#endif
    while (i < size && data[i] != '\r' && data[i] != '\n')
        ++i;
    return i;
}

qsizetype HeaderBytesEnd(QByteArrayView bytes) {
    const char* data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype i = LineBreakFrom(data, 0, size);
    while (i < size) {
        // data[i] ends a line; the next one starts after it.
        qsizetype k = ++i;
        while (k < size && data[k] == ' ')
            ++k;
        if (k < size && data[k] == '0')
            return LineBreakFrom(data, k, size);
        i = LineBreakFrom(data, i, size);
    }
    return size;
}

// Without a mark every byte decodes on its own and ASCII stays ASCII, so the header is found
// among the bytes, and only the part the line reader will see (up to the first NUL) is decoded.
HeaderText DecodeMarklessWindow(QByteArrayView window, bool dotGed) {
    static constexpr char kLeHead[] = "0\0 \0H\0E\0A\0D\0";
    static constexpr char kBeHead[] = "\0"
                                      "0\0 \0H\0E\0A\0D";
    HeaderText result;
    if (window.startsWith(QByteArrayView(kLeHead, 12)) ||
        window.startsWith(QByteArrayView(kBeHead, 12))) {
        result.text = DecodeWindows1252(
            window.first(qMin<qsizetype>(14, window.size()))); // tells the layouts
        return result;
    }
    qsizetype start = 0;
    if (!window.startsWith(QByteArrayView("0HH")) && dotGed) {
        result.searched = true;
        start = HeadAt(window);
        if (start < 0)
            return result; // no header anywhere in the window
        result.embedded = start > 0;
    }
    // The text ends at the first NUL: within the header's bytes that is where they end too (a
    // NUL is no line break), and one beyond them changes nothing.
    qsizetype end = HeaderBytesEnd(window.sliced(start)) + start;
    const qsizetype nul = window.first(end).indexOf('\0', start);
    if (nul >= 0)
        end = nul;
    result.text = DecodeWindows1252(window.sliced(start, end - start));
    return result;
}

// After a UTF-8 mark, too, ASCII bytes are ASCII characters and no other byte decodes to one:
// the header is found among the bytes, and the text is decoded only as far as the walk can read
// from it (what stands in front of an embedded header included: the analysis drops that itself).
QString DecodeMarkedUtf8Window(QByteArrayView body, bool dotGed) {
    constexpr qsizetype kLayoutBytes = 14; // what the "0HH" and UTF-16 layouts are told by
    qsizetype from = 0;
    if (dotGed && !body.startsWith(QByteArrayView("0HH"))) {
        from = HeadAt(body);
        if (from < 0) // no header: only the layouts are looked at
            return DecodeUtf8Lenient(body.first(qMin(body.size(), kLayoutBytes)));
    }
    const qsizetype end = from + HeaderBytesEnd(body.sliced(from));
    return DecodeUtf8Lenient(body.first(qMax(end, qMin(body.size(), kLayoutBytes))));
}

} // namespace

HeaderInfo AnalyzeGedcomHeaderWindow(QByteArrayView window, const QString& extension) {
    window = window.first(qMin(window.size(), kHeaderWindowSize));
    HeaderWalk state;
    const bool dotGed = UpperCodeUnitsEqual(extension, ".GED"_L1);
    const ByteOrderMark mark = DetectByteOrderMark(window);
    HeaderText decoded;
    if (mark == ByteOrderMark::None)
        decoded = DecodeMarklessWindow(window, dotGed);
    else if (mark == ByteOrderMark::Utf8)
        decoded.text = DecodeMarkedUtf8Window(window.sliced(ByteOrderMarkLength(mark)), dotGed);
    else
        decoded.text = DecodeAfterMark(window.sliced(ByteOrderMarkLength(mark)), mark);
    QString& text = decoded.text;

    QString baseType = NothingFoundType();
    auto charAt = [&text](qsizetype i) { return i < text.size() ? text[i].unicode() : -1; };

    if (text.startsWith(QLatin1String("0HH"))) {
        baseType = QStringLiteral("GEDCOM");
        state.facts.zeroHH = true;
    } else if (StartsWithMarklessUtf16Head(text, true)) {
        baseType = (charAt(12) == ' ' && charAt(13) == 0) ? QStringLiteral("GEDCOMsp")
                                                          : QStringLiteral("GEDCOM");
        state.info.BOM = QStringLiteral("No BOM (file is UTF-16, little-endian)");
        text = DecodeUtf16LE(window);
    } else if (StartsWithMarklessUtf16Head(text, false)) {
        baseType = (charAt(12) == 0 && charAt(13) == ' ') ? QStringLiteral("GEDCOMsp")
                                                          : QStringLiteral("GEDCOM");
        state.info.BOM = QStringLiteral("No BOM (file is UTF-16, big-endian)");
        text = DecodeUtf16BE(window);
    } else {
        qsizetype start = 0;
        if (decoded.searched)
            start = decoded.embedded ? 1 : (text.isEmpty() ? -1 : 0);
        else if (dotGed)
            start = text.indexOf(QLatin1String("0 HEAD"));
        if (start >= 0) {
            if (start > 0) {
                state.embeddedPrefix = QStringLiteral("Embedded");
                if (!decoded.searched)
                    text.remove(0, start);
            }
            const QLatin1String head("0 HEAD");
            if (text.startsWith(head) && (charAt(6) == '\r' || charAt(6) == '\n'))
                baseType = QStringLiteral("GEDCOM");
            else if (text.startsWith(head) && charAt(6) == ' ')
                baseType = QStringLiteral("GEDCOMsp");
            else if (text.startsWith(QLatin1String("0 HEADER")))
                baseType = QStringLiteral("FTW TEXT");
        }
    }

    if (baseType != NothingFoundType()) {
        if (mark != ByteOrderMark::None)
            state.info.BOM = DescribeMark(mark);
        state.walk(text);
        state.facts.program = state.info.Program;
        state.facts.charSet = state.info.Char;
        state.facts.eventForm = !state.eventPrefix.isEmpty();
    }
    const VersionDecision version = DecideVersion(state.facts, baseType != NothingFoundType());

    const bool formShown =
        !state.form.isEmpty() && !UpperCodeUnitsEqual(state.form, "LINEAGE-LINKED"_L1);
    // Built in one buffer of its final size: this runs for every file examined.
    auto spaced = [](const QString& part) { return part.isEmpty() ? 0 : part.size() + 1; };
    QString type;
    type.reserve(baseType.size() + spaced(state.eventPrefix) + spaced(state.embeddedPrefix) +
                 spaced(state.locationsSuffix) + spaced(version.corrected) +
                 spaced(version.stated) + 6 + spaced(state.form));
    if (!state.eventPrefix.isEmpty())
        type.append(state.eventPrefix).append(u' ');
    if (!state.embeddedPrefix.isEmpty())
        type.append(state.embeddedPrefix).append(u' ');
    type.append(baseType);
    if (!state.locationsSuffix.isEmpty())
        type.append(u' ').append(state.locationsSuffix);
    if (!version.corrected.isEmpty())
        type.append(u' ')
            .append(version.corrected)
            .append(" (Not "_L1)
            .append(version.stated)
            .append(u')');
    else if (!version.stated.isEmpty())
        type.append(u' ').append(version.stated);
    if (formShown)
        type.append(u' ').append(state.form);
    state.info.Type = type;
    return state.info;
}

bool WindowHoldsNoHeader(QByteArrayView window, bool dotGed) {
    // Without a mark the analysis looks at the bytes as they are (ASCII stays ASCII, and no other
    // byte decodes to ASCII): a header must begin with one of these at the start, or for a .ged
    // file hold "0 HEAD" somewhere in the window.
    window = window.first(qMin(window.size(), kHeaderWindowSize));
    if (DetectByteOrderMark(window) != ByteOrderMark::None)
        return false;
    static constexpr char kLeHead[] = "0\0 \0H\0E\0A\0D\0";
    static constexpr char kBeHead[] = "\0"
                                      "0\0 \0H\0E\0A\0D";
    if (window.startsWith(QByteArrayView("0HH")) ||
        window.startsWith(QByteArrayView(kLeHead, 12)) ||
        window.startsWith(QByteArrayView(kBeHead, 12)))
        return false;
    return dotGed ? HeadAt(window) < 0 : !window.startsWith(QByteArrayView("0 HEAD"));
}

HeaderInfo AnalyzeGedcomHeader(const QString& path) {
    std::array<char, kHeaderWindowSize> window{};
    const qint64 got = ReadFileStart(path, window.data(), window.size());
    return AnalyzeGedcomHeaderWindow(QByteArrayView(window.data(), got), ExtensionOf(path));
}
