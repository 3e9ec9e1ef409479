#pragma once
#include <windows.h>

#include "foundation/status.h"
#include "view/viewer_state.h"

// Makes the index buffer and the frame: a 32-bit bottom-up DIB section
// selected into a memory DC compatible with `dc`. What was made before a
// failing step stays in the record for releaseViewer. A record whose frame
// was made (or failed) before is left as it is.
Status createFrameBuffer(ViewerState& state, HDC dc, bool report, HWND owner);

// Runs the window's flash timer (id 1) at settings.flashrate while the
// picture has flashing cells, and stops it otherwise.
void updateFlashTimer(HWND window, ViewerState& state);

constexpr UINT_PTR FlashTimerId = 1;
