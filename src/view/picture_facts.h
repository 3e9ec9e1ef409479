#pragma once
// What a shown file is, as those who describe it tell it: the command
// line's `info` and the file managers' columns.
#include <cstdint>

#include "view/viewer_state.h"

enum class PaletteSource : uint8_t {
    builtIn,      // the Spectrum's colours (the settings' palette)
    fileOwn,      // the layout carries its palette (ULAplus, Next, SXG)
    paletteFile,  // a palette file beside the picture colours it
};

struct PictureFacts {
    const char* layout;     // the (first) picture's: "standard screen"
    const char* container;  // "TAP tape"...; null for a picture file
    uint32_t width, height;
    uint32_t colours;       // distinct colours the plain picture shows
    uint32_t screens;       // a container's count; 1 for a picture file
    bool hasBorder;         // the file stores a border colour
    uint32_t border;        // then it, 0x00RRGGBB
    bool flashes;           // some cell flashes, as the file's attributes say
    PaletteSource palette;
};

// The settings a description takes: the built-in ones and palette, so that
// every door tells a file alike whatever its user chose to see.
Settings describingSettings();

// The facts of a record whose picture is selected; false when there is no
// memory to render it for its colours.
bool pictureFactsOf(ViewerState& state, PictureFacts& facts);

// "built-in", "file's own", "palette file".
const char* paletteSourceName(PaletteSource source);
