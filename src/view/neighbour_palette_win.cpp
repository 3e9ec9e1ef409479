/*
 * Gives the first readable palette file beside the picture to useNeighbourPalette; a container's
 * picture gets none.
 */
#include "foundation/file_handle.h"
#include "view/neighbour_palette.h"

void loadNeighbourPalette(ViewerState& state, const char16_t* path) {
    if (state.screenCount != 0 || !viewerFormat(state)->takesNeighbourPalette()) return;
    for (int kind = 0; kind < NeighbourPaletteKinds; ++kind) {
        // Holds a path of FileNameUnits - 1 units with four more for ".nxp" and the terminator.
        char16_t palettePath[FileNameUnits + 4];
        uint8_t bytes[sizeof state.neighbourPalette];
        uint32_t count = 0;
        if (!neighbourPalettePath(path, kind, palettePath, FileNameUnits + 4)) return;
        if (readSmallFile(palettePath, bytes, sizeof bytes, count)) return useNeighbourPalette(state, bytes, count);
    }
}
