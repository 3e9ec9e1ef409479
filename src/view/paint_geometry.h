#pragma once
#include <cstdint>

#include "view/viewer_state.h"

// Where and how large the picture is drawn in an area, and how it is
// stretched. A picture smaller than the area is centred; a larger one is
// placed by the record's pan (centred at pan 0), never so far that an empty
// band shows where picture could be: x and y then lie between the area's size
// minus the picture's and 0.
struct PaintGeometry {
    int32_t x, y;
    uint32_t width, height;  // shown size
    bool halftone;           // smooth stretching; else COLORONCOLOR
    bool fitted;             // sized by the fit mode, not by the zoom
};

// One band of the border around the picture, as a GDI rectangle. A band
// whose right or bottom is not past its left or top is empty.
struct BandRect {
    int32_t left, top, right, bottom;
};

// The fit mode in force: the view's own switch, else the window's setting,
// else the host's; anything but 2 (fit) or 3 (fit larger pictures only)
// means 1 (off).
int32_t effectiveFitMode(const ViewerState& state);

// The user changed a fit option (the host's, which lc_newparams brings, or
// the window's own in the options dialog): it decides again, over the
// view's own switch.
inline void fitOptionChanged(ViewerState& state) { state.viewFitMode = 0; }

// Negative area sizes count as 0.
PaintGeometry paintGeometry(int32_t areaWidth, int32_t areaHeight, const ViewerState& state);

// The top, bottom, left and right bands around the picture in the area.
void borderBands(int32_t areaWidth, int32_t areaHeight, const PaintGeometry& picture, BandRect (&bands)[4]);

// Moves the shown picture by (dx, dy) window pixels (positive: right and
// down), as far as it can go; false when it cannot move in the asked
// direction at all, because it is no larger than the area that way.
bool movePicture(ViewerState& state, int32_t areaWidth, int32_t areaHeight, int32_t dx, int32_t dy);

// A zoom step: settings.zoom changed (limited to 4..400) and settingsDirty
// set, so that views that open unfitted start at it; fitting, where it
// would hide the new zoom, goes off in this view alone (viewFitMode). The
// host is not told and no fit option changes: a host that saves its own
// fit option would otherwise open every later file zoomed.
void stepZoom(ViewerState& state, int32_t step);

// Fitting switched on or off in this view (its menu, a double-click), the
// zoom kept: on, the picture fitted whatever its size ("larger only" might
// leave it at its zoom). Nothing changes when it already is so.
void switchFitting(ViewerState& state, bool on);

// stepZoom, keeping the picture's point at (x, y) of the area where it was
// (the pointer's point from the wheel; the centre from the keys). A fitted
// picture steps from the scale it is shown at, to the next step of the
// zoom table (whole multiples with crisp zoom) that way; where there is
// none (smaller than 1:1 is not in the table), nothing changes.
void zoomAbout(ViewerState& state, int32_t areaWidth, int32_t areaHeight, int32_t step, int32_t x, int32_t y);
// zoomAbout `steps` times (negative: out).
void zoomSteps(ViewerState& state, int32_t areaWidth, int32_t areaHeight, int32_t steps, int32_t x, int32_t y);

// Where a dialog of `size` starts along one axis: centred over its owner's
// span, then moved as little as needed to lie inside the work area's span
// (at its start where it is larger than the area).
int32_t centredStart(int32_t ownerStart, int32_t ownerEnd, int32_t size, int32_t areaStart, int32_t areaEnd);

// One wheel notch, as the system counts it.
constexpr int32_t WheelNotch = 120;

// A wheel message's movement as whole units, `perNotch` of them to a notch;
// the part short of a unit stays in `rest` for the next message, so that a
// touchpad's small deltas add up as whole notches do.
int32_t wheelUnits(int32_t& rest, int32_t delta, int32_t perNotch);

// A thumbnail's size within the host's limits: the picture's own size, or
// shrunk to fit keeping its proportions, at least 1 x 1. Limits of 0 or
// below give 1 x 1.
void thumbnailSize(int32_t maxWidth, int32_t maxHeight, uint32_t width, uint32_t height, uint32_t& thumbWidth,
                   uint32_t& thumbHeight);
