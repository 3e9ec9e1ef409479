/*
 * Reads, names, selects, then looks for a palette: selectPicture needs the extension that
 * setFileName stores, and the palette goes to the format that selectPicture made.
 */
#include "view/load_picture.h"

#include <cstring>

#include "foundation/posix_file.h"
#include "foundation/utf.h"
#include "view/neighbour_palette.h"

Status loadPictureFile(ViewerState& state, const char* path) {
    Status result = readWholeFileAt(state.file, path);
    if (failed(result)) return result;
    char16_t wide[FileNameUnits] = {};
    if (toUtf16(path, 0, std::strlen(path), wide, FileNameUnits)) setFileName(state, wide);
    result = selectPicture(state);
    if (!failed(result) && wide[0] != 0) loadNeighbourPalette(state, wide);
    return result;
}
