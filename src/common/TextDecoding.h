#pragma once

#include <QByteArrayView>
#include <QString>

// Decoders for the encodings that GEDCOM files and Torvex files arrive in. None of them fails.

// Windows-1252, the ANSI code page on every machine; its five unassigned bytes map to C1 controls.
QString DecodeWindows1252(QByteArrayView bytes);

// UTF-8 as the Unicode Standard recommends for ill-formed input: every maximal subpart of an
// ill-formed sequence (an overlong form, a surrogate, a value above U+10FFFF, a stray or
// cut-off byte run) becomes one U+FFFD and decoding goes on with the next byte. A character
// cut off by the end of the bytes (a read limit) is one U+FFFD. Never more code units than bytes.
QString DecodeUtf8Lenient(QByteArrayView bytes);

// The length of the well-formed UTF-8 sequence that starts at bytes[i], with the code point it
// stands for; 0 when none starts there.
int Utf8SequenceAt(QByteArrayView bytes, qsizetype i, char32_t& codePoint);

// Two bytes per code unit; an odd last byte is dropped.
QString DecodeUtf16LE(QByteArrayView bytes);
QString DecodeUtf16BE(QByteArrayView bytes);

enum class ByteOrderMark { None, Utf16LE, Utf16BE, Utf8 };

// FF FE, then FE FF, then EF BB BF; the first that matches decides.
ByteOrderMark DetectByteOrderMark(QByteArrayView bytes);
int ByteOrderMarkLength(ByteOrderMark mark);

// Decodes by the mark, skipping it; Windows-1252 when there is none.
QString DecodeByMark(QByteArrayView bytes);

// Decodes the bytes that follow a mark, in the mark's encoding (Windows-1252 for none).
QString DecodeAfterMark(QByteArrayView body, ByteOrderMark mark);
