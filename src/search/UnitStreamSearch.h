#pragma once

#include "UnitNeedle.h"

#include <QStringView>
#include <vector>

enum class SearchStep { NeedMore, Found, NotFound };

// Searches a text that arrives in pieces for a prepared needle, in one pass that also stops at
// the text-ending NUL. The caller writes units into space(), then commits them; between pieces
// only the units still needed are kept: the needle's length minus one for a match that spans
// the boundary, one more for the word test after it, and one before the next candidate for the
// word-start test. A text may be required to begin with a given prefix (no match otherwise).
template <typename Unit> class UnitStreamSearch {
public:
    // pieceUnits: the most units the caller will commit at once.
    UnitStreamSearch(const UnitNeedle<Unit>& needle, size_t pieceUnits,
                     QStringView requiredPrefix = {});

    Unit* space() { return m_buffer.data() + m_filled; }
    size_t spaceUnits() const { return m_buffer.size() - m_filled; }
    // count units were written into space(); NeedMore asks for the next piece.
    SearchStep commit(size_t count);
    // The text ended with the last committed piece.
    SearchStep finish();

private:
    SearchStep scan(bool final);
    bool prefixAgrees(size_t from) const;
    bool matchesAt(size_t p, bool final) const;

    const UnitNeedle<Unit>& m_needle;
    QStringView m_prefix;
    std::vector<Unit> m_buffer;
    size_t m_filled = 0;
    size_t m_scanFrom = 0; // the next candidate position in the buffer
    bool m_atStart = true; // the buffer begins with the text's first unit
    bool m_done = false;
    SearchStep m_result = SearchStep::NeedMore;
};

extern template class UnitStreamSearch<uint8_t>;
extern template class UnitStreamSearch<char16_t>;
