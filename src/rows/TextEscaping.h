#pragma once

#include <QByteArray>
#include <QString>

// How texts leave the program. Names arrive as texts in which each byte that was not part of
// well-formed UTF-8 is the lone surrogate U+DC80 + byte (see NativePath.h); every function here
// keeps those bytes recognisable or recoverable, and none writes a lone surrogate.

// True when text holds a byte that is not UTF-8 (or any other lone surrogate).
bool HasUndecodableBytes(const QString& text);

// The text with each lone surrogate replaced by U+FFFD: for formats that must stay valid
// Unicode and carry the exact bytes elsewhere.
QString WithReplacementCharacters(const QString& text);

// A text made harmless for a terminal: C0 controls (tab and line ends included) and DEL become
// \xHH, C1 controls \u00HH, a byte that is not UTF-8 \xHH (always 80 or above, so never mistaken
// for a control), any other lone surrogate \uHHHH. Everything else is kept, backslashes too.
QString EscapeForTerminal(const QString& text);

// A TSV field that reads back exactly: backslash, tab, LF and CR become \\, \t, \n, \r and a byte
// that is not UTF-8 \xHH (HH 80 to FF). For a terminal, other C0 controls and DEL also become
// \xHH (HH below 80) and C1 controls \u00HH. Any other lone surrogate becomes U+FFFD.
QString EscapeTsvField(const QString& text, bool terminal);

// Reverses EscapeTsvField: \xHH of 80 or above gives back the byte as U+DC80 + HH, so that
// EncodeNativePath of the result is the original name's bytes. Returns a null text when the
// field holds an escape it does not know.
QString UnescapeTsvField(const QString& field);

// A CSV field (RFC 4180): quoted when it holds a comma, a quote or a line end; quotes doubled.
// Lone surrogates become U+FFFD; for a terminal the text is first escaped as above.
QString EscapeCsvField(const QString& text, bool terminal);

// A JSON string literal with its quotes (RFC 8259). Controls below 20, DEL and C1 are written as
// \uXXXX escapes, so that the line is safe on a terminal and still reads back to the same text;
// lone surrogates become U+FFFD.
QString JsonString(const QString& text);
