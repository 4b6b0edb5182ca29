#pragma once
// A 5 x 7 block font for 3D captions: every lit cell becomes a small block, so the text has depth and
// takes the scene's light like any other object.
#include <cstdint>

namespace platform::gles {

constexpr int kGlyphColumns = 5;
constexpr int kGlyphRows = 7;

// Seven rows, top first; bit 4 is the leftmost column. Letters are case-blind; an unknown character is
// a blank.
const uint8_t* Glyph(char c);

}  // namespace platform::gles
