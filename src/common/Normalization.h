#pragma once

#include <QString>

// Unicode normalization form C of text, the same as QString::normalized(NormalizationForm_C),
// in time linear in the text's size: Qt 6.4 takes time that grows with the square of a long
// text's size when it mixes composed and decomposed characters. The text is normalized in
// pieces of about pieceUnits code units, each cut before a character that nothing before it can
// combine with (a starter that is no mark, no Hangul jamo, no half of a surrogate pair).
QString NormalizedNfc(const QString& text, qsizetype pieceUnits = 8 * 1024);
