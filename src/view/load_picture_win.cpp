/*
 * Reads the file, selects its picture and only then looks for a palette beside it, because that
 * search asks the selected format whether it takes one.
 */
#include "foundation/file_handle.h"
#include "view/load_picture.h"
#include "view/neighbour_palette.h"

Status loadPictureFile(ViewerState& state, const char16_t* path) {
    Status result = readWholeFile(state.file, path);
    if (failed(result)) return result;
    // The extension chooses among layouts of one size.
    setFileName(state, path);
    result = selectPicture(state);
    if (!failed(result)) loadNeighbourPalette(state, path, readSmallFile);
    return result;
}
