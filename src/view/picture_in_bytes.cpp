/*
 * Readies a record for a picture held in memory: settings and extension first, then the headers
 * stripped, and last selectPicture.
 */
#include "view/picture_in_bytes.h"

#include <cstring>

#include "formats/row_offset_table.h"
#include "settings/settings_store.h"

Status selectPictureInBytes(ViewerState& state, uint8_t* bytes, uint32_t count, const char* name) {
    // A local static is initialised once, even when threads arrive together, so the table is
    // filled a single time.
    static const bool started = [] {
        fillRowOffsetTable();
        return true;
    }();
    (void)started;
    state.settings = snapshotSettings();
    std::memcpy(state.settings.paletteColours, builtInPalette, sizeof builtInPalette);
    if (name) setExtensionOfName(state, name);
    stripHobetaHeader(state.file, bytes, count, false);
    stripPlus3DosHeader(state.file);
    return selectPicture(state);
}
