#include "UnitStreamSearch.h"

#include <algorithm>
#include <cstring>

template <typename Unit>
UnitStreamSearch<Unit>::UnitStreamSearch(const UnitNeedle<Unit>& needle, size_t pieceUnits,
                                         QStringView requiredPrefix)
    : m_needle(needle), m_prefix(requiredPrefix) {
    const size_t kept = std::max(needle.length() + 1, size_t(requiredPrefix.size()));
    m_buffer.resize(pieceUnits + kept + 1);
}

template <typename Unit> bool UnitStreamSearch<Unit>::prefixAgrees(size_t from) const {
    const size_t end = std::min(m_filled, size_t(m_prefix.size()));
    for (size_t k = from; k < end; ++k)
        if (char16_t(m_buffer[k]) != m_prefix[qsizetype(k)].unicode()) // the prefix is ASCII
            return false;
    return true;
}

template <typename Unit> SearchStep UnitStreamSearch<Unit>::commit(size_t count) {
    if (m_done)
        return m_result;
    const size_t before = m_filled;
    m_filled += count;
    if (m_atStart && before < size_t(m_prefix.size())) {
        if (!prefixAgrees(before)) {
            m_done = true;
            return m_result = SearchStep::NotFound;
        }
        if (m_filled < size_t(m_prefix.size()))
            return SearchStep::NeedMore; // nothing is searched before the prefix is confirmed
    }
    return scan(false);
}

template <typename Unit> SearchStep UnitStreamSearch<Unit>::finish() {
    if (m_done)
        return m_result;
    if (m_atStart && m_filled < size_t(m_prefix.size())) {
        m_done = true;
        return m_result = SearchStep::NotFound;
    }
    return scan(true);
}

template <typename Unit> bool UnitStreamSearch<Unit>::matchesAt(size_t p, bool final) const {
    const Unit* t = m_buffer.data();
    const size_t m = m_needle.length();
    for (size_t k = 0; k < m; ++k)
        if (!m_needle.accepts(k, t[p + k]))
            return false;
    if (!m_needle.wholeWord())
        return true;
    // A word start (or the text's first position), and a non-word or the end right after.
    if (!(m_atStart && p == 0) && (!m_needle.isWord(t[p]) || m_needle.isWord(t[p - 1])))
        return false;
    return (final && p + m == m_filled) || !m_needle.isWord(t[p + m]);
}

template <typename Unit> SearchStep UnitStreamSearch<Unit>::scan(bool final) {
    const Unit* t = m_buffer.data();
    const size_t m = m_needle.length();
    auto conclude = [this](SearchStep step) {
        m_done = true;
        return m_result = step;
    };
    if (m_needle.impossible())
        return conclude(SearchStep::NotFound);
    if (m == 0) {
        // Any text that does not start with NUL holds the empty needle; with whole word, only
        // when its first character is no word character.
        if (m_filled == 0)
            return final ? conclude(SearchStep::NotFound) : SearchStep::NeedMore;
        const bool found = t[0] != 0 && !(m_needle.wholeWord() && m_needle.isWord(t[0]));
        return conclude(found ? SearchStep::Found : SearchStep::NotFound);
    }

    // A candidate is decided once the unit after it is known, or the text has ended.
    const size_t needed = m + ((m_needle.wholeWord() && !final) ? 1 : 0);
    const size_t low = m_needle.low();
    const size_t distance = m_needle.high() - low;
    if (m_filled >= needed && m_filled - needed + 1 > m_scanFrom) {
        const size_t candidates = m_filled - needed + 1; // positions [m_scanFrom, candidates)
        // The scan finds NULs from the low anchor on; the units before it at the text's start
        // are checked here (a NUL further on lies inside every window that could reach it).
        if (m_atStart && m_scanFrom == 0)
            for (size_t j = 0; j < low; ++j)
                if (t[j] == 0)
                    return conclude(SearchStep::NotFound);
        size_t j = m_scanFrom + low;
        const size_t end = candidates + low;
        while (j < end) {
            if (m_needle.setsExact()) {
                j = ScanPairOrNul(t, j, end, distance, m_needle.lowSet(), m_needle.highSet());
            } else {
                while (j < end && t[j] != 0 &&
                       !(m_needle.accepts(low, t[j]) &&
                         m_needle.accepts(low + distance, t[j + distance])))
                    ++j;
            }
            if (j == end)
                break;
            if (t[j] == 0)
                return conclude(SearchStep::NotFound);
            if (matchesAt(j - low, final))
                return conclude(SearchStep::Found);
            ++j;
        }
        m_scanFrom = candidates;
    }
    if (final)
        return conclude(SearchStep::NotFound);

    // Keep the undecided tail and the unit before it.
    const size_t keepFrom = m_scanFrom > 0 ? m_scanFrom - 1 : 0;
    if (keepFrom > 0) {
        std::memmove(m_buffer.data(), m_buffer.data() + keepFrom,
                     (m_filled - keepFrom) * sizeof(Unit));
        m_filled -= keepFrom;
        m_scanFrom -= keepFrom;
        m_atStart = false;
    }
    return SearchStep::NeedMore;
}

template class UnitStreamSearch<uint8_t>;
template class UnitStreamSearch<char16_t>;
