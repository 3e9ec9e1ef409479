/*
 * Makes and frees the frame as two guarded-heap blocks. Its releaseFrame has the same signature as
 * the GDI one, so a program can link only one of them.
 */
#include "view/frame_memory.h"

#include "foundation/guarded_heap.h"

Status createFrameMemory(ViewerState& state) {
    if (state.frameState == frameReady) return statusOk;
    if (state.frameState == frameUnavailable) return statusQuietFailure;
    state.frameState = frameUnavailable;
    const size_t pixels = size_t(state.width) * state.height;
    state.indexPixels = static_cast<uint8_t*>(guardedAlloc(pixels));
    state.rgbPixels = static_cast<uint32_t*>(guardedAlloc(pixels * sizeof(uint32_t)));
    // One block may exist although the other failed; it stays in the record for releaseFrame.
    if (!state.indexPixels || !state.rgbPixels) return statusNoMemory;
    state.frameState = frameReady;
    return statusOk;
}

void releaseFrame(ViewerState& state) {
    guardedFree(state.indexPixels);
    guardedFree(state.rgbPixels);
    state.indexPixels = nullptr;
    state.rgbPixels = nullptr;
    state.frameState = frameNotCreated;
}
