#pragma once
#include <cstdint>

#include "view/viewer_state.h"

// The Next's pictures may keep their palette in a file of the same name
// beside them: .nxp, .npl or .pal, tried in that order.
constexpr int NeighbourPaletteKinds = 3;

// The path of palette file `kind` beside `path` (its extension replaced, or
// added when it has none) in `out`; false when it does not fit `capacity`
// units with the terminator.
bool neighbourPalettePath(const char16_t* path, int kind, char16_t* out, int capacity);

// Hands the record's palette file bytes to its format.
void useNeighbourPalette(ViewerState& state, const uint8_t* bytes, uint32_t count);

// Reads the first palette file there is beside `path` into the record, when
// its picture takes one: a door's part, as only it reads files.
void loadNeighbourPalette(ViewerState& state, const char16_t* path);
