#include "lister_win/thumbnail.h"

#include <cstring>

#include "foundation/file_handle.h"
#include "foundation/guarded_heap.h"
#include "settings/settings_store.h"
#include "lister_win/frame_buffer.h"
#include "view/neighbour_palette.h"
#include "view/paint_geometry.h"
#include "view/thumbnail_pixels.h"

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

// The picture's frame shrunk into a new screen-compatible bitmap by the
// core's area average, as `mirel thumbnail` shrinks it: GDI's HALFTONE
// stretching averages on Windows but samples points under Wine, and every
// door is to give the same thumbnail pixels.
HBITMAP shrunkBitmap(ViewerState& state, uint32_t width, uint32_t height) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (!screen) return nullptr;
    auto* small = static_cast<uint32_t*>(guardedAlloc(size_t(width) * height * sizeof(uint32_t)));
    HBITMAP bitmap = nullptr;
    if (small && !failed(createFrameBuffer(state, screen, false, nullptr))) {
        renderThumbnail(state, small, width, height);
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = static_cast<LONG>(width);
        info.bmiHeader.biHeight = -static_cast<LONG>(height);  // top row first, as shrunk
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        bitmap = CreateCompatibleBitmap(screen, static_cast<int>(width), static_cast<int>(height));
        if (bitmap && SetDIBits(screen, bitmap, 0, height, small, &info, DIB_RGB_COLORS) != static_cast<int>(height)) {
            DeleteObject(bitmap);
            bitmap = nullptr;
        }
    }
    guardedFree(small);
    ReleaseDC(desktop, screen);
    return bitmap;
}

}  // namespace

HBITMAP makeThumbnail(const char16_t* path, int32_t maxWidth, int32_t maxHeight, const uint8_t* hostBytes,
                      uint32_t hostCount) {
    ViewerState state;
    std::memset(&state, 0, sizeof state);
    state.settings = snapshotSettings();
    state.isThumbnail = true;
    HBITMAP bitmap = nullptr;
    if (loadPicture(state, path, hostBytes, hostCount)) {
        uint32_t width, height;
        thumbnailSize(maxWidth, maxHeight, state.width, state.height, width, height);
        bitmap = shrunkBitmap(state, width, height);
    }
    releaseViewer(&state, false);
    return bitmap;
}
