/*
 * Builds the shared search tables on first use: a 65536-entry upper-case table for UTF-16 units,
 * its inverse as a sorted list of the units that change, per-byte decode, upper and word tables
 * for Windows-1252, and a fixed commonness score. Each table is a function-local static filled by
 * a lambda. It is built once, and every later call returns the same object.
 */
#include "UnitCaseTables.h"

#include "TextMatch.h"
#include "common/TextDecoding.h"
#include "common/TextHelpers.h"

#include <algorithm>
#include <utility>

const std::array<char16_t, 65536>& UpperUnitTable() {
    static const std::array<char16_t, 65536> table = [] {
        std::array<char16_t, 65536> t{};
        for (int u = 0; u < 65536; ++u)
            t[size_t(u)] = UpperCodeUnit(QChar(char16_t(u))).unicode();
        return t;
    }();
    return table;
}

namespace {
// (upper case, unit) for every unit that changes when upper-cased, sorted by upper case.
const std::vector<std::pair<char16_t, char16_t>>& ChangingUnitsByUpper() {
    static const std::vector<std::pair<char16_t, char16_t>> pairs = [] {
        const auto& upper = UpperUnitTable();
        std::vector<std::pair<char16_t, char16_t>> p;
        for (int u = 0; u < 65536; ++u)
            if (upper[size_t(u)] != char16_t(u))
                p.emplace_back(upper[size_t(u)], char16_t(u));
        // Sorting by upper case, then by unit, puts all units with the same upper case side by
        // side for the binary search in UnitsUpperingTo.
        std::sort(p.begin(), p.end());
        return p;
    }();
    return pairs;
}
} // namespace

std::vector<char16_t> UnitsUpperingTo(char16_t upper) {
    std::vector<char16_t> units;
    // A unit whose upper case is some other unit is left out, so the result can lack upper itself.
    if (UpperUnitTable()[upper] == upper)
        units.push_back(upper);
    const auto& pairs = ChangingUnitsByUpper();
    // (upper, 0) sorts before every pair with that upper case, so lower_bound lands on the first
    // of them.
    auto it = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(upper, char16_t(0)));
    for (; it != pairs.end() && it->first == upper; ++it)
        units.push_back(it->second);
    return units;
}

const Windows1252Tables& Windows1252ByteTables() {
    static const Windows1252Tables tables = [] {
        Windows1252Tables t;
        char bytes[256];
        for (int b = 0; b < 256; ++b)
            bytes[b] = char(b);
        // decoded[b] is read for every b, so this relies on the decoder giving exactly one unit
        // per byte.
        const QString decoded = DecodeWindows1252(QByteArrayView(bytes, 256));
        for (int b = 0; b < 256; ++b) {
            t.unit[size_t(b)] = decoded[b].unicode();
            t.upper[size_t(b)] = UpperCodeUnit(decoded[b]).unicode();
            t.word[size_t(b)] = IsWordCharacter(decoded[b]);
        }
        return t;
    }();
    return tables;
}

int CharacterCommonness(char16_t c) {
    static const std::array<int, 128> ascii = [] {
        std::array<int, 128> f{};
        f.fill(10);
        static const char common[] = " etaoinsrhldcumfpgwybvkxjqz"; // commonest first
        for (int i = 0; common[i]; ++i) {
            // Example: ' ' at index 0 weighs 1000, 'e' 965, 'z' 90, and each upper-case letter a
            // third, so 'E' gets 321.
            const int weight = 1000 - 35 * i;
            f[size_t(common[i])] = weight;
            if (common[i] != ' ')
                f[size_t(common[i] - 32)] = weight / 3;
        }
        for (int d = '0'; d <= '9'; ++d)
            f[size_t(d)] = 500;
        f['\r'] = f['\n'] = f['/'] = f['@'] = 300;
        return f;
    }();
    // Every non-ASCII unit scores 1, below the lowest ASCII score of 10.
    return c < 128 ? ascii[c] : 1;
}
