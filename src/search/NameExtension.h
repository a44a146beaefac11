#pragma once

#include <cstdint>

// The kinds of file-name extension the walk treats apart (letters in any case).
enum class NameExtension : std::uint8_t { Ged, Tvx, Gdz, Other };
