/*
 * Looks for a palette file beside the picture by putting each known extension in place of the
 * picture's own; the first file the reader accepts goes to the format. A format must already be
 * attached, as loadNeighbourPalette asks it first.
 */
#include "view/neighbour_palette.h"

#include <cstring>
#include <string>

namespace {

// Tried in this order, so a .nxp is preferred to a .pal of the same stem.
const char* const Extensions[NeighbourPaletteKinds] = {"nxp", "npl", "pal"};

}  // namespace

template <class Unit>
bool neighbourPalettePath(const Unit* path, int kind, Unit* out, int capacity) {
    int length = 0, dot = -1;
    for (; path[length] != 0; ++length) {
        if (path[length] == '.') dot = length;
        // A dot in a folder's name is forgotten here: "a.b/pic" becomes "a.b/pic.nxp", not
        // "a.nxp".
        if (path[length] == '\\' || path[length] == '/') dot = -1;
    }
    const int stem = dot < 0 ? length : dot;
    // The terminator lands at stem + 4, so capacity must be at least stem + 5.
    if (stem + 4 >= capacity) return false;
    std::memcpy(out, path, sizeof(Unit) * stem);
    out[stem] = '.';
    // The fourth unit copied is the literal's terminator.
    for (int i = 0; i < 4; ++i) out[stem + 1 + i] = Unit(Extensions[kind][i]);
    return true;
}

template bool neighbourPalettePath(const char16_t*, int, char16_t*, int);
template bool neighbourPalettePath(const char*, int, char*, int);

void useNeighbourPalette(ViewerState& state, const uint8_t* bytes, uint32_t count) {
    const uint32_t kept = count < sizeof state.neighbourPalette ? count : sizeof state.neighbourPalette;
    // The format is given the record's copy, because the caller's buffer is a local array.
    std::memcpy(state.neighbourPalette, bytes, kept);
    state.neighbourPaletteBytes = kept;
    viewerFormat(state)->useNeighbourPalette(state.neighbourPalette, kept);
}

template <class Unit>
void loadNeighbourPalette(ViewerState& state, const Unit* path, SmallFileReader<Unit> read) {
    // A picture found inside a container has a screenCount above 0 and gets no palette from beside
    // it.
    if (state.screenCount != 0 || !viewerFormat(state)->takesNeighbourPalette()) return;
    const int capacity = int(std::char_traits<Unit>::length(path)) + 5;  // ".nxp" added to the whole path at most
    std::basic_string<Unit> palettePath(size_t(capacity), Unit(0));
    for (int kind = 0; kind < NeighbourPaletteKinds; ++kind) {
        uint8_t bytes[sizeof state.neighbourPalette];
        uint32_t count = 0;
        neighbourPalettePath(path, kind, &palettePath[0], capacity);
        if (read(palettePath.c_str(), bytes, sizeof bytes, count)) return useNeighbourPalette(state, bytes, count);
    }
}

template void loadNeighbourPalette(ViewerState&, const char16_t*, SmallFileReader<char16_t>);
template void loadNeighbourPalette(ViewerState&, const char*, SmallFileReader<char>);
