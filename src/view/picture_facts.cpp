/*
 * Gathers what a description of a picture tells. pictureFactsOf renders the picture once into a
 * temporary index buffer, has shownColours count the colours in it, and takes the other facts from
 * the record and its format. The rendering is given the record's own settings, so the palette put
 * there beforehand, such as the one from describingSettings, can change the count.
 */
#include "view/picture_facts.h"

#include <algorithm>
#include <cstring>

#include "formats/format_next.h"
#include "formats/layout_name.h"
#include "foundation/guarded_heap.h"
#include "settings/settings_store.h"

namespace {

// The distinct colours among those the pixels use: a table may hold one
// colour twice (bright black is black), and a layout rarely uses its whole table.
uint32_t shownColours(const uint8_t* indexPixels, size_t pixels, const uint32_t* colours, int32_t colourCount) {
    // One flag for each value a byte can hold, so no pixel can index past the end.
    bool used[256] = {};
    for (size_t i = 0; i < pixels; ++i) used[indexPixels[i]] = true;
    uint32_t shown[256];
    uint32_t count = 0;
    for (int32_t i = 0; i < colourCount && i < 256; ++i)
        if (used[i]) shown[count++] = colours[i] & 0xFFFFFF;
    // unique drops only equal neighbours, hence the sort: 0, 0xFF0000, 0 becomes 0, 0, 0xFF0000
    // and counts as 2.
    std::sort(shown, shown + count);
    return uint32_t(std::unique(shown, shown + count) - shown);
}

}  // namespace

Settings describingSettings() {
    Settings settings = snapshotSettings();
    std::memcpy(settings.paletteColours, builtInPalette, sizeof builtInPalette);
    return settings;
}

bool pictureFactsOf(ViewerState& state, PictureFacts& facts) {
    Format& format = *viewerFormat(state);
    const RenderOptions plain{false, false, true};
    const size_t pixels = size_t(state.width) * state.height;
    auto* indexPixels = static_cast<uint8_t*>(guardedAlloc(pixels ? pixels : 1));
    if (!indexPixels) return false;
    uint32_t colours[256] = {}, borderColours[8] = {};
    int32_t colourCount = 0;
    format.render(indexPixels, colours, colourCount, borderColours, plain, state.settings);
    facts.colours = shownColours(indexPixels, pixels, colours, colourCount);
    guardedFree(indexPixels);
    facts.layout = screenLayoutName(format);
    facts.container = state.screenCount > 0 ? state.containerScreen.container : snapshotName(format);
    facts.width = state.width;
    facts.height = state.height;
    facts.screens = state.screenCount > 0 ? state.screenCount : 1;
    // Zero is a real colour, black: only a negative hint means that there is no border colour.
    const int32_t hint = format.borderHint();
    facts.hasBorder = hint >= 0;
    facts.border = facts.hasBorder ? uint32_t(hint) : 0;
    facts.flashes = format.hasFlash(plain, state.settings);
    // A palette file beside the picture that holds no palette is passed over.
    unsigned entries = 0, entryBytes = 0;
    // The length is tested first, so nextPaletteFile runs only when there are bytes to look at.
    const bool paletteFile = state.neighbourPaletteBytes > 0 &&
                             nextPaletteFile(state.neighbourPalette, state.neighbourPaletteBytes, entries, entryBytes);
    // The layout's own palette wins even when a palette file lies beside the picture.
    facts.palette = layoutHasOwnPalette(format) ? PaletteSource::fileOwn
                    : paletteFile               ? PaletteSource::paletteFile
                                                : PaletteSource::builtIn;
    return true;
}

const char* paletteSourceName(PaletteSource source) {
    switch (source) {
    case PaletteSource::fileOwn: return "file's own";
    case PaletteSource::paletteFile: return "palette file";
    case PaletteSource::builtIn: break;
    }
    return "built-in";
}
