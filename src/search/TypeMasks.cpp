/*
 * Turns a Type text into the file masks and exclusion flags it stands for, and matches file names
 * against such masks. The two exclusion texts give the single mask "*.*"; any other text gives the
 * comma-separated masks inside its parentheses. Both matchers run the same glob loop with one
 * back-tracking point: one on QStringView through UpperCodeUnit, the other on bytes with
 * ASCII-only upper-casing.
 */
#include "TypeMasks.h"

#include "common/TextHelpers.h"

TypeMasks DeriveTypeMasks(const QString& typeText) {
    TypeMasks result;
    if (typeText == QLatin1String("All Files except *.ged")) {
        result.excludeGed = true;
    } else if (typeText == QLatin1String("All Files except *.tvx and *.ged")) {
        result.excludeGed = true;
        result.excludeTvx = true;
    }
    // An exclusion text gets the mask "*.*" at once and is not searched for a list.
    if (result.excludeGed) {
        result.masks << QStringLiteral("*.*");
        return result;
    }
    // The text between '(' and ')', so "Text (*.txt,*.doc)" gives "*.txt,*.doc".
    const QString list = NthField(NthField(typeText, QLatin1Char('('), 2), QLatin1Char(')'), 1);
    if (list.contains(QLatin1Char(','))) {
        // The first mask is trimmed, the later ones are taken exactly as typed.
        result.masks << TrimBlanksAndControls(NthField(list, QLatin1Char(','), 1));
        for (int n = 2;; ++n) {
            const QString mask = NthField(list, QLatin1Char(','), n);
            // The first empty field ends the list, so in "*.a,,*.b" the mask "*.b" is never taken.
            if (mask.isEmpty())
                break;
            result.masks << mask;
        }
    } else {
        const QString mask = TrimBlanksAndControls(list);
        // An empty or blank list leaves masks empty, which lists no file.
        if (!mask.isEmpty())
            result.masks << mask;
    }
    return result;
}

namespace {
bool MatchFrom(QStringView name, qsizetype n, QStringView mask, qsizetype m) {
    // Iterative glob with one back-tracking point: linear enough for file names.
    qsizetype starMask = -1, starName = 0;
    // Example, "ab.txt" against "*.txt": the star is remembered with starName 0, then '.' fails on
    // 'a' and on 'b'. Each failure restarts the mask after the star one name unit later, until
    // starName 2 lines up ".txt".
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() && (mask[m] == QLatin1Char('?') ||
                                       UpperCodeUnit(mask[m]) == UpperCodeUnit(name[n]))) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match the empty rest, so "ab" matches "ab*".
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}
} // namespace

bool MatchesMask(QStringView name, QStringView mask) {
    // Without this shortcut "*.*" would need a dot, and a name such as "README" would fail.
    if (mask == QLatin1String("*.*"))
        return true;
    return MatchFrom(name, 0, mask, 0);
}

namespace {
char UpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

bool MatchesMaskAscii(std::string_view name, std::string_view mask) {
    if (mask == "*.*")
        return true;
    std::size_t n = 0, m = 0, starName = 0;
    // npos means no star has been seen yet, so a mismatch returns false.
    std::size_t starMask = std::string_view::npos;
    while (n < name.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starName = n;
        } else if (m < mask.size() &&
                   (mask[m] == '?' || UpperAscii(mask[m]) == UpperAscii(name[n]))) {
            ++m;
            ++n;
        } else if (starMask != std::string_view::npos) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}
