#pragma once

#include <QByteArrayView>
#include <QString>

// ANSEL (ANSI/NISO Z39.47, the extended Latin set of MARC-8) with the characters GEDCOM's
// ANSEL table adds to it. Bytes below 128 are ASCII.

// The character a byte over 127 stands for: a spacing character, or for 0xE0 to 0xFE a
// combining mark. 0 for a byte that the set leaves unassigned.
char16_t AnselCharacter(unsigned char byte);

// Whether the byte is a combining mark that the set assigns. ANSEL writes a mark before the
// character it sits on, Unicode after it.
bool IsAnselMark(unsigned char byte);

// Decodes ANSEL bytes: each run of marks is moved behind the character that follows it (in the
// run's own order), then the text is composed (Unicode normalization form C), so "M", 0xE8, "u"
// gives "Mü" as one character. A run of marks that nothing follows, or that a control character
// (a line end) follows, stays where it stands. An unassigned byte becomes U+FFFD. Never fails.
QString DecodeAnsel(QByteArrayView bytes);
