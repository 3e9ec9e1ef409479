#pragma once
#include <cstdint>

#include "view/viewer_state.h"

// The Next's pictures may keep their palette in a file of the same name
// beside them: .nxp, .npl or .pal, tried in that order.
constexpr int NeighbourPaletteKinds = 3;

// The path of palette file `kind` beside `path` (its extension replaced, or
// added when it has none) in `out`; false when it does not fit `capacity`
// units with the terminator. Paths are UTF-16 (Windows) or a POSIX name's
// bytes in whatever encoding: the dot and the ASCII extension are the same
// in all of them.
template <class Unit>
bool neighbourPalettePath(const Unit* path, int kind, Unit* out, int capacity);

// Hands the record's palette file bytes to its format.
void useNeighbourPalette(ViewerState& state, const uint8_t* bytes, uint32_t count);

// A door's reader of a whole small file (readSmallFile, readSmallFileAt).
template <class Unit>
using SmallFileReader = bool (*)(const Unit* path, uint8_t* buffer, uint32_t capacity, uint32_t& count);

// Reads the first palette file there is beside `path` into the record, when
// its picture takes one: a door's part, as only it reads files.
template <class Unit>
void loadNeighbourPalette(ViewerState& state, const Unit* path, SmallFileReader<Unit> read);
