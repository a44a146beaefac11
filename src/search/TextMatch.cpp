/*
 * Matches a needle in text cut at its first NUL. When case is ignored, the needle is uppercased
 * once and each text unit is uppercased as it is compared. Whole-word mode only tries positions
 * where a word begins, and accepts a match followed by a non-word character or the end.
 */
#include "TextMatch.h"

#include "common/TextHelpers.h"

bool IsWordCharacter(QChar c) {
    switch (c.category()) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Number_DecimalDigit:
        return true;
    default:
        return false;
    }
}

bool TextContains(QStringView text, QStringView needle, TextSearchOptions options) {
    qsizetype length = text.indexOf(QChar(0));
    if (length < 0)
        length = text.size();
    // An empty text never matches, not even an empty needle; a needle longer than the text cannot
    // fit.
    if (length == 0 || needle.size() > length)
        return false;
    const QStringView searched = text.first(length);
    const QString wanted = options.matchCase ? needle.toString() : UpperCodeUnits(needle);
    // The last start position: text length 10 and needle 3 give positions 0 to 7.
    const qsizetype last = length - needle.size();
    const QChar* t = searched.data();
    const QChar* w = wanted.constData();
    const qsizetype m = wanted.size();

    auto equalAt = [&](qsizetype p) {
        if (options.matchCase) {
            for (qsizetype k = 0; k < m; ++k)
                if (t[p + k] != w[k])
                    return false;
        } else {
            for (qsizetype k = 0; k < m; ++k)
                if (UpperCodeUnit(t[p + k]) != w[k])
                    return false;
        }
        return true;
    };

    if (!options.wholeWord) {
        if (m == 0)
            return true;
        const QChar first = w[0];
        for (qsizetype p = 0; p <= last; ++p) {
            // Comparing the first unit before the full comparison skips most positions cheaply.
            const QChar c = options.matchCase ? t[p] : UpperCodeUnit(t[p]);
            if (c == first && equalAt(p))
                return true;
        }
        return false;
    }

    auto endsWord = [&](qsizetype p) { return p + m >= length || !IsWordCharacter(t[p + m]); };
    // Position 0 has no character on its left, so only the right end is checked.
    if (equalAt(0) && endsWord(0))
        return true;
    bool previousIsWord = IsWordCharacter(t[0]);
    for (qsizetype p = 1; p <= last; ++p) {
        const bool isWord = IsWordCharacter(t[p]);
        // A match must start on a word character after a non-word one: in "ab cd", "cd" passes at
        // 3 but "d" at 4 does not.
        if (isWord && !previousIsWord && equalAt(p) && endsWord(p))
            return true;
        previousIsWord = isWord;
    }
    return false;
}
