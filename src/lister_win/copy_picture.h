#pragma once
#include <windows.h>

#include "view/viewer_state.h"

// Puts the shown picture on the clipboard as a device-independent bitmap:
// what the BMP export writes (as shown, not smoothed, not zoomed). A failure
// leaves the clipboard as it was, or empty, never half-written, and is shown
// in a box owned by `window` once the record was last read: false then.
bool copyPicture(HWND window, const ViewerState& state);
