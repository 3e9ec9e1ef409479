/*
 * Renders the state's frame, then averages its pixels down into the caller's smaller buffer.
 */
#include "view/thumbnail_pixels.h"

#include "view/shrink.h"

void renderThumbnail(ViewerState& state, uint32_t* out, uint32_t toWidth, uint32_t toHeight) {
    state.flashPhase = true;
    renderFrame(state, true, false);
    shrinkPicture(state.rgbPixels, state.width, state.height, out, toWidth, toHeight);
}
