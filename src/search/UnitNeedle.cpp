/*
 * Prepares a needle for one unit width. For bytes, it keeps a row per position of the accepted
 * Windows-1252 bytes. For UTF-16, it keeps the needle's compared units and the shared upper table.
 * The constructor also ranks positions by summed commonness and keeps the two rarest as anchors,
 * with their two-compare sets, for the scan to test first.
 */
#include "UnitNeedle.h"

#include "UnitCaseTables.h"
#include "common/TextHelpers.h"

#include <algorithm>

template <typename Unit>
UnitNeedle<Unit>::UnitNeedle(QStringView needle, TextSearchOptions options)
    : m_length(size_t(needle.size())), m_wholeWord(options.wholeWord),
      m_matchCase(options.matchCase) {
    // The searched part of a text ends before its first NUL, so a needle with one never matches.
    m_impossible = needle.contains(QChar(0));
    if constexpr (sizeof(Unit) == 1) {
        const Windows1252Tables& t = Windows1252ByteTables();
        // Without match case a byte counts by its upper-cased decoding, so for needle 'a' both
        // 0x41 and 0x61 are accepted.
        const auto& map = m_matchCase ? t.unit : t.upper;
        m_byteAccepts.assign(m_length * 256, 0);
        for (size_t k = 0; k < m_length; ++k) {
            const char16_t wanted = m_matchCase ? needle[qsizetype(k)].unicode()
                                                : UpperCodeUnit(needle[qsizetype(k)]).unicode();
            bool any = false;
            for (int b = 0; b < 256; ++b) {
                if (map[size_t(b)] == wanted) {
                    m_byteAccepts[k * 256 + size_t(b)] = 1;
                    any = true;
                }
            }
            // A position that no byte decodes to makes the whole needle impossible.
            m_impossible |= !any;
        }
    } else {
        m_upper = UpperUnitTable().data();
        m_wanted.reserve(m_length);
        for (QChar c : needle)
            m_wanted.push_back(m_matchCase ? c.unicode() : m_upper[c.unicode()]);
    }
    if (m_length == 0 || m_impossible)
        return;

    // The rarest position first, then the rarest other one; positions whose units two
    // compares cannot test are passed over while others remain.
    std::vector<std::pair<long, size_t>> ranked;
    for (size_t k = 0; k < m_length; ++k) {
        const std::vector<Unit> units = unitsAt(k);
        long cost = 0;
        for (Unit u : units)
            cost += CharacterCommonness(sizeof(Unit) == 1 ? Windows1252ByteTables().unit[u] : u);
        UnitSet<Unit> set;
        if (!MakeUnitSet(units, set))
            cost += 1000000;
        ranked.emplace_back(cost, k);
    }
    // On equal cost, stable_sort keeps the earlier position first. Example, matching case: "the"
    // costs t 930, h 685, e 965, so h and t are chosen, giving low 0 and high 1.
    std::stable_sort(ranked.begin(), ranked.end());
    const size_t first = ranked[0].second;
    const size_t second = ranked.size() > 1 ? ranked[1].second : first;
    m_low = std::min(first, second);
    m_high = std::max(first, second);
    m_setsExact = MakeUnitSet(unitsAt(m_low), m_lowSet) && MakeUnitSet(unitsAt(m_high), m_highSet);
}

template <typename Unit> std::vector<Unit> UnitNeedle<Unit>::unitsAt(size_t position) const {
    std::vector<Unit> units;
    if constexpr (sizeof(Unit) == 1) {
        for (int b = 0; b < 256; ++b)
            if (m_byteAccepts[position * 256 + size_t(b)])
                units.push_back(Unit(b));
    } else if (m_matchCase) {
        units.push_back(m_wanted[position]);
    } else {
        units = UnitsUpperingTo(m_wanted[position]);
    }
    return units;
}

template <typename Unit> bool UnitNeedle<Unit>::accepts(size_t position, Unit u) const {
    if constexpr (sizeof(Unit) == 1)
        return m_byteAccepts[position * 256 + u] != 0;
    else
        return (m_matchCase ? u : m_upper[u]) == m_wanted[position];
}

template <typename Unit> bool UnitNeedle<Unit>::isWord(Unit u) const {
    if constexpr (sizeof(Unit) == 1)
        return Windows1252ByteTables().word[u];
    else
        return IsWordCharacter(QChar(u));
}

// Both widths are built here; the header's extern declarations keep other files from building them
// again.
template class UnitNeedle<uint8_t>;
template class UnitNeedle<char16_t>;
