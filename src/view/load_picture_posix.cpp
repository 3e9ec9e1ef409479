#include "view/load_picture.h"

#include <cstring>

#include "foundation/posix_file.h"
#include "foundation/utf.h"
#include "view/neighbour_palette.h"

Status loadPictureFile(ViewerState& state, const char* path) {
    Status result = readWholeFileAt(state.file, path);
    if (failed(result)) return result;
    // A name that is no UTF-8 has no name to propose for an export, but the
    // extension and the palette beside it are found by its bytes all the same.
    char16_t wide[FileNameUnits] = {};
    if (toUtf16(path, 0, std::strlen(path), wide, FileNameUnits)) setFileName(state, wide);
    setExtensionOfName(state, path);
    result = selectPicture(state);
    if (!failed(result)) loadNeighbourPalette(state, path, readSmallFileAt);
    return result;
}
