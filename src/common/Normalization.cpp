#include "Normalization.h"

namespace {
// Whether a piece may end right before text[i]: nothing before it can change with it and
// nothing after it can reach back past it.
bool CutsCleanlyBefore(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80)
        return true; // the common case: ASCII never combines with what comes before
    if (c.isSurrogate() || (u >= 0x1100 && u <= 0x11FF)) // Hangul jamo join the syllable before
        return false;
    if (c.combiningClass() != 0)
        return false;
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false; // vowel signs of class 0 still compose with the letter before
    default:
        return true;
    }
}
} // namespace

QString NormalizedNfc(const QString& text, qsizetype pieceUnits) {
    if (text.size() <= pieceUnits)
        return text.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = qMin(start + qMax<qsizetype>(pieceUnits, 1), text.size());
        while (end < text.size() && !CutsCleanlyBefore(text[end]))
            ++end;
        out += QStringView(text)
                   .sliced(start, end - start)
                   .toString()
                   .normalized(QString::NormalizationForm_C);
        start = end;
    }
    return out;
}
