#pragma once

#include "EncodingDetection.h"

#include <QString>

#include <optional>

// What a declared character set name (a HEAD.CHAR value) stands for, matched without regard to
// letter case or surrounding spaces.
enum class DeclaredCharsetKind {
    Ascii,
    Ansel,
    EightBit, // ANSI, IBMPC, MACINTOSH, WINDOWS-1252 and the other 8-bit code pages
    Utf8,
    Utf16, // UNICODE, UTF-16
    Unknown
};

DeclaredCharsetKind declaredCharsetKind(const QString& declared);

// Whether ANSEL-shaped bytes may be called ANSEL: the file declares ANSEL or nothing.
bool anselAllowedFor(const std::optional<QString>& declared);

// The detected encoding in plain words for people ("UTF-16, little-endian, without a mark").
QString detectedEncodingDescription(DetectedEncoding encoding);

// Whether the bytes contradict the declaration, and the plain-words verdict when they do:
// "Declared ANSEL, but the bytes are UTF-8." or, for a name that is no character set,
// "Declared character set "X" is not a known name.". No declaration gives no verdict.
struct CharsetVerdict {
    bool mismatch = false;
    std::optional<QString> text;
};

CharsetVerdict judgeDeclaredCharset(const std::optional<QString>& declared,
                                    DetectedEncoding detected);
