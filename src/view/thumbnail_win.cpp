#include "view/thumbnail.h"

#include <cstring>

#include "foundation/file_handle.h"
#include "settings/settings_store.h"
#include "view/frame_buffer.h"
#include "view/neighbour_palette.h"
#include "view/paint_geometry.h"
#include "view/paint_view.h"

namespace {

// Fills the record with the file's bytes and a selected format.
bool loadPicture(ViewerState& state, const char16_t* path, const uint8_t* hostBytes, uint32_t hostCount) {
    if (hostBytes && hostCount < HostBytesLimit) {
        // The host's bytes are only read, never written or freed.
        stripHobetaHeader(state.file, const_cast<uint8_t*>(hostBytes), hostCount, false);
        stripPlus3DosHeader(state.file);
    } else if (failed(readWholeFile(state.file, path))) {
        return false;
    }
    setFileName(state, path);
    if (failed(selectPicture(state))) return false;
    loadNeighbourPalette(state, path, readSmallFile);
    return true;
}

// Paints the record into a new screen-compatible bitmap of the given size.
HBITMAP paintBitmap(ViewerState& state, uint32_t width, uint32_t height) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
    HBITMAP bitmap = screen ? CreateCompatibleBitmap(screen, static_cast<int>(width), static_cast<int>(height)) : nullptr;
    HGDIOBJ previous = memory && bitmap ? SelectObject(memory, bitmap) : nullptr;
    const bool painted =
        previous && paintView(memory, static_cast<int32_t>(width), static_cast<int32_t>(height), state, false, nullptr);
    if (memory) {
        if (previous) SelectObject(memory, previous);
        DeleteDC(memory);
    }
    if (screen) ReleaseDC(desktop, screen);
    if (!painted && bitmap) {
        DeleteObject(bitmap);
        bitmap = nullptr;
    }
    return bitmap;
}

}  // namespace

HBITMAP makeThumbnail(const char16_t* path, int32_t maxWidth, int32_t maxHeight, const uint8_t* hostBytes,
                      uint32_t hostCount) {
    ViewerState state;
    std::memset(&state, 0, sizeof state);
    state.settings = snapshotSettings();
    state.isThumbnail = true;
    state.settings.fitToWindow = 2;
    HBITMAP bitmap = nullptr;
    if (loadPicture(state, path, hostBytes, hostCount)) {
        uint32_t width, height;
        thumbnailSize(maxWidth, maxHeight, state.width, state.height, width, height);
        // Smoothing's failure would show a message; the zoom filter shrinks
        // smoothly. Flashing cells show their second phase.
        state.settings.filterSmooth = false;
        state.settings.filterZoom = true;
        state.flashPhase = true;
        bitmap = paintBitmap(state, width, height);
    }
    releaseViewer(&state, false);
    return bitmap;
}
