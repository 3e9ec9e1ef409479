#pragma once
#include <cstdint>

#include "view/viewer_state.h"

// The thumbnail every door makes of the record's picture, toWidth x toHeight
// (no larger than the picture), 0x00RRGGBB top row first, into `out`:
// flashing cells in their second phase, so that a thumbnail tells them, and
// each pixel the area average of the frame it covers. The record's frame
// memory must be there; the frame is left rendered that way.
void renderThumbnail(ViewerState& state, uint32_t* out, uint32_t toWidth, uint32_t toHeight);
