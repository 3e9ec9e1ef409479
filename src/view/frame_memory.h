#pragma once
#include "foundation/status.h"
#include "view/viewer_state.h"

// The frame in plain memory, for doors that draw from it themselves: the
// index buffer and the frame's 0x00RRGGBB pixels, top row first, both from
// the guarded heap. A record whose frame was made (or failed) before is
// left as it is.
Status createFrameMemory(ViewerState& state);
