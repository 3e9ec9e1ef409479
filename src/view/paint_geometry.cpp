#include "view/paint_geometry.h"

constexpr int32_t FitOff = 1;
constexpr int32_t FitToArea = 2;
constexpr int32_t FitLargerOnly = 3;
constexpr int32_t ZoomMinimum = 4;    // 1:1
constexpr int32_t ZoomMaximum = 400;  // 100:1

namespace {

// Negative area sizes count as 0.
uint32_t areaSize(int32_t size) { return size > 0 ? static_cast<uint32_t>(size) : 0; }

int32_t centred(uint32_t area, uint32_t size) { return (static_cast<int32_t>(area) - static_cast<int32_t>(size)) / 2; }

// Where a picture's edge goes in one direction: centred when it fits, else
// moved by `pan` but kept between (area - size) and 0.
int32_t placed(uint32_t area, uint32_t size, int64_t pan) {
    const int32_t middle = centred(area, size);
    if (size <= area) return middle;
    const int64_t lowest = static_cast<int64_t>(area) - size;
    const int64_t at = middle + pan;
    return static_cast<int32_t>(at < lowest ? lowest : at > 0 ? 0 : at);
}

// The pan that puts the edge at `at`, or as near as it may go.
int32_t panFor(uint32_t area, uint32_t size, int64_t at) {
    if (size <= area) return 0;
    return placed(area, size, at - centred(area, size)) - centred(area, size);
}

}  // namespace

int32_t effectiveFitMode(const ViewerState& state) {
    int32_t mode = state.viewFitMode;
    if (mode == 0) mode = state.settings.fitToWindow != 0 ? state.settings.fitToWindow : state.hostFitMode;
    return mode == FitToArea || mode == FitLargerOnly ? mode : FitOff;
}

namespace {

// The zoom shown: with crisp zoom a saved quarter step shows at the whole
// multiple below it (at least 1:1).
uint32_t shownZoom(const Settings& settings) {
    const uint32_t zoom = static_cast<uint32_t>(settings.zoom);
    if (!settings.crispZoom) return zoom;
    return zoom < 8 ? ZoomMinimum : zoom / 4 * 4;
}

// The zoom `step` steps from `zoom`: quarter steps, or with crisp zoom whole
// multiples counted from the nearest one behind it in the step's direction.
int32_t steppedZoom(const Settings& settings, int32_t zoom, int32_t step) {
    int32_t stepped = zoom + step;
    if (settings.crispZoom) {
        const int32_t behind = step > 0 ? zoom / 4 : (zoom + 3) / 4;
        stepped = (behind + step) * 4;
    }
    return stepped > ZoomMaximum ? ZoomMaximum : stepped < ZoomMinimum ? ZoomMinimum : stepped;
}

}  // namespace

PaintGeometry paintGeometry(int32_t areaWidth, int32_t areaHeight, const ViewerState& state) {
    const uint32_t W = areaSize(areaWidth), H = areaSize(areaHeight);
    const uint32_t w = state.width, h = state.height, z = shownZoom(state.settings);
    const uint32_t zoomedWidth = w * z / 4, zoomedHeight = h * z / 4;
    // Fitted by width, or by height when that is too tall or fills more:
    // each rounds its other side down, and in an area of nearly the
    // picture's shape the one by width may lose a row the other keeps.
    uint32_t fittedWidth = W, fittedHeight = h * W / w;
    const uint32_t widthByHeight = w * H / h;
    if (fittedHeight > H || (widthByHeight <= W && widthByHeight + H > fittedWidth + fittedHeight)) {
        fittedWidth = widthByHeight;
        fittedHeight = H;
    }
    // Crisp: every ZX pixel the same whole number of screen pixels, where
    // the area holds the picture at least once.
    const uint32_t multiple = W / w < H / h ? W / w : H / h;
    if (state.settings.crispZoom && multiple >= 1) {
        fittedWidth = w * multiple;
        fittedHeight = h * multiple;
    }
    PaintGeometry g{};
    const int32_t mode = effectiveFitMode(state);
    const bool zoomFits = zoomedWidth <= W && zoomedHeight <= H;
    g.fitted = mode == FitToArea || (mode == FitLargerOnly && !zoomFits);
    if (g.fitted) {
        g.width = fittedWidth;
        g.height = fittedHeight;
    } else {
        g.width = zoomedWidth;
        g.height = zoomedHeight;
    }
    g.x = placed(W, g.width, state.panX);
    g.y = placed(H, g.height, state.panY);
    g.halftone = state.settings.filterZoom || g.width < w;
    return g;
}

void borderBands(int32_t areaWidth, int32_t areaHeight, const PaintGeometry& picture, BandRect (&bands)[4]) {
    const int32_t W = areaWidth > 0 ? areaWidth : 0, H = areaHeight > 0 ? areaHeight : 0;
    const int32_t x = picture.x, y = picture.y;
    const int32_t right = x + static_cast<int32_t>(picture.width), bottom = y + static_cast<int32_t>(picture.height);
    bands[0] = {0, 0, W, y};            // top
    bands[1] = {0, bottom, W, H};       // bottom
    bands[2] = {0, y, x, bottom};       // left
    bands[3] = {right, y, W, bottom};   // right
}

void stepZoom(ViewerState& state, int32_t step) {
    state.settings.zoom = steppedZoom(state.settings, state.settings.zoom, step);
    state.settingsDirty = true;  // the zoom is saved when the window closes
    switchFitting(state, false);
}

void switchFitting(ViewerState& state, bool on) {
    if (effectiveFitMode(state) == (on ? FitToArea : FitOff)) return;
    state.viewFitMode = on ? FitToArea : FitOff;
    state.panX = state.panY = 0;
}

bool movePicture(ViewerState& state, int32_t areaWidth, int32_t areaHeight, int32_t dx, int32_t dy) {
    const PaintGeometry g = paintGeometry(areaWidth, areaHeight, state);
    const uint32_t W = areaSize(areaWidth), H = areaSize(areaHeight);
    state.panX = panFor(W, g.width, static_cast<int64_t>(g.x) + dx);
    state.panY = panFor(H, g.height, static_cast<int64_t>(g.y) + dy);
    return (dx != 0 && g.width > W) || (dy != 0 && g.height > H);
}

void zoomAbout(ViewerState& state, int32_t areaWidth, int32_t areaHeight, int32_t step, int32_t x, int32_t y) {
    const PaintGeometry before = paintGeometry(areaWidth, areaHeight, state);
    if (before.fitted && state.width > 0) {
        // The shown scale in quarters lies between these two steps of the table.
        const uint64_t shown = uint64_t(before.width) * 4;
        const int32_t below = static_cast<int32_t>(shown / state.width);
        const int32_t above = static_cast<int32_t>((shown + state.width - 1) / state.width);
        const int32_t from = step > 0 ? below : above;
        const uint64_t next = uint64_t(steppedZoom(state.settings, from, step)) * state.width;
        if (step > 0 ? next <= shown : next >= shown) return;
        state.settings.zoom = from;
    }
    stepZoom(state, step);
    state.panX = state.panY = 0;
    const PaintGeometry after = paintGeometry(areaWidth, areaHeight, state);
    // The picture's point under (x, y), scaled with the picture.
    auto keep = [](int32_t at, int32_t edge, uint32_t sizeBefore, uint32_t sizeAfter) {
        if (sizeBefore == 0) return static_cast<int64_t>(edge);
        return at - (static_cast<int64_t>(at) - edge) * sizeAfter / sizeBefore;
    };
    const uint32_t W = areaSize(areaWidth), H = areaSize(areaHeight);
    state.panX = panFor(W, after.width, keep(x, before.x, before.width, after.width));
    state.panY = panFor(H, after.height, keep(y, before.y, before.height, after.height));
}

void zoomSteps(ViewerState& state, int32_t areaWidth, int32_t areaHeight, int32_t steps, int32_t x, int32_t y) {
    for (int32_t i = 0; i < (steps < 0 ? -steps : steps); ++i)
        zoomAbout(state, areaWidth, areaHeight, steps < 0 ? -1 : +1, x, y);
}

void thumbnailSize(int32_t maxWidth, int32_t maxHeight, uint32_t width, uint32_t height, uint32_t& thumbWidth,
                   uint32_t& thumbHeight) {
    // The divisions below are unsigned: a negative limit must not reach
    // them as a huge number.
    if (maxWidth <= 0 || maxHeight <= 0) {
        thumbWidth = thumbHeight = 1;
        return;
    }
    const uint32_t W = static_cast<uint32_t>(maxWidth), H = static_cast<uint32_t>(maxHeight);
    thumbWidth = width;
    thumbHeight = height;
    if (width > W || height > H) {
        thumbWidth = W;
        thumbHeight = height * W / width;
        if (thumbHeight > H) {
            thumbHeight = H;
            thumbWidth = width * H / height;
        }
    }
    if (thumbWidth < 1) thumbWidth = 1;
    if (thumbHeight < 1) thumbHeight = 1;
}

int32_t wheelUnits(int32_t& rest, int32_t delta, int32_t perNotch) {
    rest += delta * perNotch;
    const int32_t units = rest / WheelNotch;
    rest -= units * WheelNotch;
    return units;
}

int32_t centredStart(int32_t ownerStart, int32_t ownerEnd, int32_t size, int32_t areaStart, int32_t areaEnd) {
    int64_t at = (int64_t(ownerStart) + ownerEnd - size) / 2;
    if (at + size > areaEnd) at = int64_t(areaEnd) - size;
    if (at < areaStart) at = areaStart;
    return static_cast<int32_t>(at);
}
