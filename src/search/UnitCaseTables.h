#pragma once

#include <QStringView>
#include <array>
#include <vector>

// Case and word tables built once and shared read-only, so that a search compares code units
// through table look-ups instead of asking QChar about every character it passes.

// Every UTF-16 code unit upper-cased as UpperCodeUnit does.
const std::array<char16_t, 65536>& UpperUnitTable();

// Every code unit whose upper case is upper (upper itself among them when it stays the same).
std::vector<char16_t> UnitsUpperingTo(char16_t upper);

// The 256 bytes of Windows-1252: decoded, decoded and upper-cased, and whether a word character.
struct Windows1252Tables {
    std::array<char16_t, 256> unit{};
    std::array<char16_t, 256> upper{};
    std::array<bool, 256> word{};
};
const Windows1252Tables& Windows1252ByteTables();

// A rough commonness of a character in genealogy text (higher is commoner), to pick the needle
// characters that occur least often as scan anchors.
int CharacterCommonness(char16_t c);
