/*
 * Checks a declared character-set name against the encoding that was detected from the bytes.
 * declaredCharsetKind sorts the trimmed, upper-cased name into a kind, trying ASCII, ANSEL, UTF-8
 * and UTF-16 names first and then code-page names. judgeDeclaredCharset reports nothing when no
 * name is declared, and it flags a name it does not know. For a known name, it flags a kind that
 * consistent does not accept for the detection, and bytesName supplies the family of the detection
 * for the message. anselAllowedFor lets ANSEL be considered only with no declaration or an ANSEL
 * declaration.
 */
#include "CharsetVerdict.h"

#include <QRegularExpression>

namespace {

// name arrives trimmed and upper-cased from declaredCharsetKind. The listed names must match
// exactly, and the pattern is anchored at both ends: "CP1252" and "ISO 8859-1" match, while "CP12"
// does not.
bool matchesCodePageName(const QString& name) {
    static const QStringList plainNames = {
        QStringLiteral("ANSI"),      QStringLiteral("IBMPC"),   QStringLiteral("IBM PC"),
        QStringLiteral("IBM-PC"),    QStringLiteral("IBM DOS"), QStringLiteral("IBM WINDOWS"),
        QStringLiteral("MSDOS"),     QStringLiteral("MS-DOS"),  QStringLiteral("DOS"),
        QStringLiteral("MACINTOSH"), QStringLiteral("MAC"),     QStringLiteral("MACROMAN"),
        QStringLiteral("WINDOWS"),   QStringLiteral("LATIN1"),  QStringLiteral("LATIN-1"),
        QStringLiteral("KOI8-R"),    QStringLiteral("KOI8-U")};
    if (plainNames.contains(name))
        return true;
    // Numbered code pages: WINDOWS-1250, CP1252, CP-850, IBM437, ISO-8859-1, ISO8859-15,
    // ISO_8859-2, LATIN2.
    static const QRegularExpression numbered(QStringLiteral(
        "^(?:WINDOWS-?125[0-8]|CP-?[0-9]{3,4}|IBM-?[0-9]{3,4}|ISO[-_ ]?8859[-_ ]?[0-9]{1,2}|"
        "LATIN-?[0-9]{1,2})$"));
    return numbered.match(name).hasMatch();
}

// The family a detected encoding belongs to, as a verdict names it.
QString bytesName(DetectedEncoding encoding) {
    // The variants with and without a byte-order mark collapse into one family, because the
    // message names only the kind of bytes.
    switch (encoding) {
    case DetectedEncoding::Utf8Bom:
    case DetectedEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case DetectedEncoding::Utf16LeBom:
    case DetectedEncoding::Utf16BeBom:
    case DetectedEncoding::Utf16Le:
    case DetectedEncoding::Utf16Be:
        return QStringLiteral("UTF-16");
    case DetectedEncoding::Ascii:
        return QStringLiteral("ASCII");
    case DetectedEncoding::Ansel:
        return QStringLiteral("ANSEL");
    case DetectedEncoding::EightBit:
        break;
    }
    return QStringLiteral("8-bit");
}

// Detected ASCII fits every declaration except UTF-16, since those bytes read the same in each of
// them. A declared code page also accepts bytes detected as ANSEL, but a declared ANSEL does not
// accept bytes detected as 8-bit. Unknown never fits, but judgeDeclaredCharset returns before
// asking about it.
bool consistent(DeclaredCharsetKind kind, DetectedEncoding detected) {
    using D = DetectedEncoding;
    switch (kind) {
    case DeclaredCharsetKind::Ascii:
        return detected == D::Ascii;
    case DeclaredCharsetKind::Ansel:
        return detected == D::Ascii || detected == D::Ansel;
    case DeclaredCharsetKind::EightBit:
        return detected == D::Ascii || detected == D::EightBit || detected == D::Ansel;
    case DeclaredCharsetKind::Utf8:
        return detected == D::Ascii || detected == D::Utf8 || detected == D::Utf8Bom;
    case DeclaredCharsetKind::Utf16:
        return isUtf16(detected);
    case DeclaredCharsetKind::Unknown:
        break;
    }
    return false;
}

} // namespace

DeclaredCharsetKind declaredCharsetKind(const QString& declared) {
    // Case and surrounding blanks do not matter: " utf-8 " becomes "UTF-8".
    const QString name = declared.trimmed().toUpper();
    if (name == QLatin1String("ASCII") || name == QLatin1String("US-ASCII"))
        return DeclaredCharsetKind::Ascii;
    if (name == QLatin1String("ANSEL"))
        return DeclaredCharsetKind::Ansel;
    if (name == QLatin1String("UTF-8") || name == QLatin1String("UTF8"))
        return DeclaredCharsetKind::Utf8;
    if (name == QLatin1String("UNICODE") || name == QLatin1String("UTF-16") ||
        name == QLatin1String("UTF16") || name == QLatin1String("UTF-16LE") ||
        name == QLatin1String("UTF-16BE") || name == QLatin1String("UCS-2"))
        return DeclaredCharsetKind::Utf16;
    // Code-page names are tried last, after every Unicode and ANSEL name.
    if (matchesCodePageName(name))
        return DeclaredCharsetKind::EightBit;
    return DeclaredCharsetKind::Unknown;
}

// Any declaration other than ANSEL rules ANSEL out, even an unknown name.
bool anselAllowedFor(const std::optional<QString>& declared) {
    return !declared || declaredCharsetKind(*declared) == DeclaredCharsetKind::Ansel;
}

QString detectedEncodingDescription(DetectedEncoding encoding) {
    switch (encoding) {
    case DetectedEncoding::Utf8Bom:
        return QStringLiteral("UTF-8 with a byte-order mark");
    case DetectedEncoding::Utf16LeBom:
        return QStringLiteral("UTF-16, little-endian, with a byte-order mark");
    case DetectedEncoding::Utf16BeBom:
        return QStringLiteral("UTF-16, big-endian, with a byte-order mark");
    case DetectedEncoding::Utf16Le:
        return QStringLiteral("UTF-16, little-endian, without a byte-order mark");
    case DetectedEncoding::Utf16Be:
        return QStringLiteral("UTF-16, big-endian, without a byte-order mark");
    case DetectedEncoding::Ascii:
        return QStringLiteral("ASCII (no byte over 127)");
    case DetectedEncoding::Utf8:
        return QStringLiteral("UTF-8");
    case DetectedEncoding::Ansel:
        return QStringLiteral("ANSEL");
    case DetectedEncoding::EightBit:
        break;
    }
    return QStringLiteral("8-bit (Windows-1252)");
}

// For example, a declared " windows-1252" with UTF-8 detected gives kind EightBit, which is not
// consistent, so the message is "Declared windows-1252, but the bytes are UTF-8." It keeps the
// declared text's own case.
CharsetVerdict judgeDeclaredCharset(const std::optional<QString>& declared,
                                    DetectedEncoding detected) {
    // A file without a declaration is never flagged.
    if (!declared)
        return {};
    const DeclaredCharsetKind kind = declaredCharsetKind(*declared);
    if (kind == DeclaredCharsetKind::Unknown)
        return {
            true,
            QStringLiteral("Declared character set \"%1\" is not a known name.").arg(*declared)};
    if (consistent(kind, detected))
        return {};
    return {true, QStringLiteral("Declared %1, but the bytes are %2.")
                      .arg(declared->trimmed(), bytesName(detected))};
}
