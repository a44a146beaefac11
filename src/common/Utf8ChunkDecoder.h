#pragma once

#include <cstddef>

// Decodes UTF-8 leniently, also when it arrives in pieces: each maximal ill-formed subpart
// becomes one U+FFFD, wherever the pieces are cut. DecodeUtf8Lenient is one final piece. Decodes
// in[0, size) into out (room for size units) and returns the number of units written; consumed
// tells how many bytes were used. Unless final, a character still incomplete at the end is left
// unconsumed, to be decoded with the next piece; when final, it becomes one U+FFFD.
size_t DecodeUtf8Piece(const unsigned char* in, size_t size, bool final, char16_t* out,
                       size_t& consumed);
