#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A set of at most three code units, kept in a form that a vector compare tests in two steps:
// a unit u belongs when (u | flip) == a or u == b. Case pairs of Latin, Greek and Cyrillic
// letters differ in bit 0x20 alone, so a letter and its other case need only one compare.
template <typename Unit> struct UnitSet {
    Unit a = 0;
    Unit flip = 0;
    Unit b = 0;
    bool contains(Unit u) const { return Unit(u | flip) == a || u == b; }
};

// The set holding exactly units, or false when two compares cannot express it.
template <typename Unit> bool MakeUnitSet(const std::vector<Unit>& units, UnitSet<Unit>& set) {
    if (units.empty() || units.size() > 3)
        return false;
    if (units.size() == 1) {
        set = {units[0], 0, units[0]};
        return true;
    }
    for (size_t i = 0; i < units.size(); ++i) {
        for (size_t j = i + 1; j < units.size(); ++j) {
            if (Unit(units[i] ^ units[j]) != 0x20)
                continue;
            const Unit paired = Unit(units[i] | 0x20);
            Unit other = paired;
            for (size_t k = 0; k < units.size(); ++k)
                if (k != i && k != j)
                    other = units[k];
            set = {paired, 0x20, other};
            return true;
        }
    }
    if (units.size() == 2) {
        set = {units[0], 0, units[1]};
        return true;
    }
    return false;
}

// The first j in [from, to) where unit j is NUL, or unit j lies in first and unit j + distance
// in second; to when there is none. Reads units up to to - 1 + distance.
template <typename Unit>
size_t ScanPairOrNul(const Unit* units, size_t from, size_t to, size_t distance,
                     UnitSet<Unit> first, UnitSet<Unit> second) {
    static_assert(std::is_same_v<Unit, uint8_t> || std::is_same_v<Unit, char16_t>);
    size_t j = from;
#if defined(__SSE2__)
    constexpr size_t lanes = 16 / sizeof(Unit);
    auto splat = [](Unit u) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_set1_epi8(char(u));
        else
            return _mm_set1_epi16(short(u));
    };
    auto equal = [](__m128i x, __m128i y) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_cmpeq_epi8(x, y);
        else
            return _mm_cmpeq_epi16(x, y);
    };
    const __m128i a1 = splat(first.a), f1 = splat(first.flip), b1 = splat(first.b);
    const __m128i a2 = splat(second.a), f2 = splat(second.flip), b2 = splat(second.b);
    const __m128i zero = _mm_setzero_si128();
    auto hits = [&](const Unit* p) {
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + distance));
        const __m128i in1 = _mm_or_si128(equal(_mm_or_si128(v1, f1), a1), equal(v1, b1));
        const __m128i in2 = _mm_or_si128(equal(_mm_or_si128(v2, f2), a2), equal(v2, b2));
        return _mm_or_si128(_mm_and_si128(in1, in2), equal(v1, zero));
    };
    // Two vectors a step: one test of the combined mask for the common case of no hit.
    while (j + 2 * lanes <= to) {
        const __m128i h0 = hits(units + j);
        const __m128i h1 = hits(units + j + lanes);
        if (_mm_movemask_epi8(_mm_or_si128(h0, h1)) != 0) {
            const unsigned m0 = unsigned(_mm_movemask_epi8(h0));
            if (m0 != 0)
                return j + size_t(__builtin_ctz(m0)) / sizeof(Unit);
            const unsigned m1 = unsigned(_mm_movemask_epi8(h1));
            return j + lanes + size_t(__builtin_ctz(m1)) / sizeof(Unit);
        }
        j += 2 * lanes;
    }
#endif
    for (; j < to; ++j) {
        const Unit u = units[j];
        if (u == 0 || (first.contains(u) && second.contains(units[j + distance])))
            return j;
    }
    return to;
}
