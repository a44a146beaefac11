#pragma once

#include "TextMatch.h"
#include "UnitScan.h"

#include <QStringView>
#include <cstdint>
#include <vector>

// A search text prepared for one kind of code unit: uint8_t for the bytes of Windows-1252 text
// (each byte one character), char16_t for UTF-16 code units. It answers, per needle position,
// which units may stand there, through tables, and names the two positions whose units are
// rarest as the anchors a scan looks for.
template <typename Unit> class UnitNeedle {
public:
    UnitNeedle(QStringView needle, TextSearchOptions options);

    size_t length() const { return m_length; }
    bool wholeWord() const { return m_wholeWord; }
    // No text can hold the needle (it holds a NUL, or a character no unit stands for).
    bool impossible() const { return m_impossible; }

    bool accepts(size_t position, Unit u) const;
    bool isWord(Unit u) const;

    // The anchors: needle positions low < high (equal for a one-character needle) and the units
    // each admits; setsExact is false when a set could not be expressed and the scan must test
    // every position.
    size_t low() const { return m_low; }
    size_t high() const { return m_high; }
    const UnitSet<Unit>& lowSet() const { return m_lowSet; }
    const UnitSet<Unit>& highSet() const { return m_highSet; }
    bool setsExact() const { return m_setsExact; }

private:
    std::vector<Unit> unitsAt(size_t position) const;

    size_t m_length = 0;
    bool m_wholeWord = false;
    bool m_matchCase = false;
    bool m_impossible = false;
    // Bytes: a 256-entry row per position saying which bytes may stand there.
    std::vector<uint8_t> m_byteAccepts;
    // UTF-16: the needle as compared (upper-cased unless matching case) and the upper table.
    std::vector<char16_t> m_wanted;
    const char16_t* m_upper = nullptr;
    size_t m_low = 0;
    size_t m_high = 0;
    UnitSet<Unit> m_lowSet;
    UnitSet<Unit> m_highSet;
    bool m_setsExact = false;
};

extern template class UnitNeedle<uint8_t>;
extern template class UnitNeedle<char16_t>;
