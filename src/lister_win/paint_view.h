#pragma once
#include <windows.h>

#include "view/viewer_state.h"

// Draws the record's frame into an area of `dc` of the given size, zoomed or
// fitted and centred, with the border colour around it. The first call on a
// record makes and renders the frame with this DC. False when the frame
// cannot be had or a GDI call fails; `report` and `owner` go to
// createFrameBuffer.
bool paintView(HDC dc, int32_t areaWidth, int32_t areaHeight, ViewerState& state, bool report, HWND owner);

// Fills the four bands around the picture with `colour` (0x00RRGGBB).
bool fillBorder(HDC dc, uint32_t colour, int32_t areaWidth, int32_t areaHeight, int32_t left, int32_t top,
                int32_t width, int32_t height);

// The zoom keys and the wheel: `steps` quarter steps up (positive) or down
// (whole multiples with crisp zoom), keeping the picture's point at `about`
// (client coordinates; null: the window's centre) where it was, and fitting
// off in this view where it would hide the zoom. The caller invalidates the
// window.
void changeZoom(HWND window, ViewerState& state, int32_t steps, const POINT* about);

// Fitting on or off in this view from its menu or a double-click, the zoom kept.
void switchFit(HWND window, ViewerState& state, bool on);
