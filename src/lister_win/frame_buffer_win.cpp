/*
 * Manages the drawing resources of a viewer record: the index buffer, the 32-bit frame bitmap with
 * its memory DC, and the flash timer. createFrameBuffer stores each resource in the record as it
 * is made, so releaseFrame can free a partly built frame too. frameState decides whether creation
 * is tried at all, and releaseFrame sets it back so that a frame can be made again.
 */
#include "lister_win/frame_buffer.h"

#include "foundation/guarded_heap.h"
#include "foundation/report_status.h"

Status createFrameBuffer(ViewerState& state, HDC dc, bool report, HWND owner) {
    // Made once per record: a second call would leak the first frame.
    if (state.frameState == frameReady) return statusOk;
    if (state.frameState == frameUnavailable) return statusQuietFailure;
    // Marked as failed in advance, so every early or failing exit leaves it that way and a later
    // call fails quietly instead of trying and reporting again.
    state.frameState = frameUnavailable;
    // One byte per pixel. Widening first keeps the product from wrapping at 32 bits in a 64-bit
    // build: 70000 by 70000 needs 4.9 billion bytes.
    state.indexPixels = static_cast<uint8_t*>(guardedAlloc(size_t(state.width) * state.height));
    if (!state.indexPixels) return statusNoMemory;

    const Status failure = reportedFailure("Error creating buffer bitmap");
    Status result = statusOk;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = static_cast<LONG>(state.width);
    info.bmiHeader.biHeight = static_cast<LONG>(state.height);  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC memoryDc = CreateCompatibleDC(dc);
    state.memoryDc = memoryDc;
    if (!memoryDc) result = failure;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    state.frameBitmap = bitmap;
    state.rgbPixels = static_cast<uint32_t*>(pixels);
    if (!bitmap) result = failure;
    // The bitmap selected before is kept because it must go back into the DC before the frame can
    // be deleted.
    state.previousBitmap = SelectObject(memoryDc, bitmap);
    if (!state.previousBitmap) result = failure;

    if (!failed(result)) state.frameState = frameReady;
    if (report) reportStatus(result, owner);
    return result;
}

void releaseFrame(ViewerState& state) {
    guardedFree(state.indexPixels);
    state.indexPixels = nullptr;
    if (state.memoryDc) {
        HDC dc = static_cast<HDC>(state.memoryDc);
        // Deselected before deleted, deleted before its DC.
        if (state.previousBitmap) SelectObject(dc, state.previousBitmap);
        if (state.frameBitmap) DeleteObject(state.frameBitmap);
        DeleteDC(dc);
    } else if (state.frameBitmap) {
        // The DC failed but the bitmap was made: it is never selected anywhere.
        DeleteObject(state.frameBitmap);
    }
    // Cleared handles keep a second call from deleting the same objects again.
    state.memoryDc = state.frameBitmap = state.previousBitmap = nullptr;
    state.rgbPixels = nullptr;
    state.frameState = frameNotCreated;
}

void updateFlashTimer(HWND window, ViewerState& state) {
    const uint32_t interval = wantedFlashInterval(state);
    // Restarting an unchanged timer would begin its countdown anew, so frequent calls could hold
    // back the next flash.
    if (interval == state.flashInterval) return;
    KillTimer(window, FlashTimerId);
    if (interval != 0)
        SetTimer(window, FlashTimerId, state.settings.flashrate, nullptr);
    else
        state.flashPhase = false;  // without a timer the picture shows its first phase
    state.flashInterval = interval;
}
