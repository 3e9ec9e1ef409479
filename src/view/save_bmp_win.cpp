/*
 * Saves the shown picture as a BMP in two separate steps: askBmpName fills in a path through the
 * system's save dialog, and writeBmp encodes the picture in memory, writes the block out and
 * reports the result. The encoding is complete before the file is opened, so a failed encoding
 * leaves an existing file of that name untouched.
 */
#include "view/save_bmp.h"

#include <cstring>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "foundation/report_status.h"
#include "view/bmp.h"

SaveFileDialog saveFileDialog = GetSaveFileNameW;

namespace {

// Writes the whole block to a new file; a file that was not written whole is
// closed and deleted again.
Status writeBmpFile(const char16_t* path, const uint8_t* block, size_t bytes) {
    FileHandle f;
    Status result = openFile(f, path, true, CREATE_ALWAYS, UINT64_MAX, statusQuietFailure, true);
    if (failed(result)) return result;
    // lastError is read before closeFile runs, and a write error wins over whatever closing
    // returns.
    if (!writeFully(f, block, bytes)) result = osErrorFailure(f.lastError);
    const Status closed = closeFile(f, !failed(result));
    return failed(result) ? result : closed;
}

}  // namespace

bool askBmpName(HWND window, const ViewerState& state, char16_t (&name)[FileNameUnits]) {
    // The parameter is a reference to an array, so sizeof is the whole buffer, not a pointer's
    // size.
    std::memcpy(name, state.fileName, sizeof name);
    proposeBmpName(name);

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFile = reinterpret_cast<wchar_t*>(name);
    dialog.nMaxFile = FileNameUnits;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOREADONLYRETURN;
    dialog.lpstrDefExt = L"bmp";
    return saveFileDialog(&dialog) != FALSE;
}

void writeBmp(HWND window, const ViewerState& state, const char16_t* name) {
    uint8_t* block = nullptr;
    size_t bytes = 0;
    Status result =
        encodeBmp(state.indexPixels, state.colours, state.colourCount, state.width, state.height, block, bytes);
    if (!failed(result)) result = writeBmpFile(name, block, bytes);
    guardedFree(block);
    reportStatus(result, window);
}
