/*
 * Finds the palette file beside a picture and hands its bytes to the picture's format, which must
 * be selected by then. Paths are tried kind by kind until one can be read; finding none is no
 * error.
 */
#include "view/neighbour_palette.h"

#include <cstring>

#include "foundation/file_handle.h"

namespace {

// Indexed by `kind`; three letters and a terminator each, which the copy of 4 units relies on.
const char16_t* const Extensions[NeighbourPaletteKinds] = {u"nxp", u"npl", u"pal"};

}  // namespace

bool neighbourPalettePath(const char16_t* path, int kind, char16_t* out, int capacity) {
    int length = 0, dot = -1;
    for (; path[length] != 0; ++length) {
        if (path[length] == '.') dot = length;
        if (path[length] == '\\' || path[length] == '/') dot = -1;
    }
    const int stem = dot < 0 ? length : dot;
    // "pic" has stem 3: with ".nxp" and the terminator it takes 8 units, so a capacity of 7 is
    // refused.
    if (stem + 4 >= capacity) return false;
    std::memcpy(out, path, sizeof(char16_t) * stem);
    out[stem] = '.';
    std::memcpy(out + stem + 1, Extensions[kind], sizeof(char16_t) * 4);
    return true;
}

void useNeighbourPalette(ViewerState& state, const uint8_t* bytes, uint32_t count) {
    const uint32_t kept = count < sizeof state.neighbourPalette ? count : sizeof state.neighbourPalette;
    std::memcpy(state.neighbourPalette, bytes, kept);
    state.neighbourPaletteBytes = kept;
    // The record's copy is passed on, as `bytes` may be a local buffer of the caller.
    viewerFormat(state)->useNeighbourPalette(state.neighbourPalette, kept);
}

void loadNeighbourPalette(ViewerState& state, const char16_t* path) {
    if (state.screenCount != 0 || !viewerFormat(state)->takesNeighbourPalette()) return;
    for (int kind = 0; kind < NeighbourPaletteKinds; ++kind) {
        char16_t palettePath[FileNameUnits + 4];
        uint8_t bytes[sizeof state.neighbourPalette];
        uint32_t count = 0;
        if (!neighbourPalettePath(path, kind, palettePath, FileNameUnits + 4)) return;
        if (readSmallFile(palettePath, bytes, sizeof bytes, count)) return useNeighbourPalette(state, bytes, count);
    }
}
