#include "view/paint_geometry.h"

constexpr int32_t FitOff = 1;
constexpr int32_t FitToArea = 2;
constexpr int32_t FitLargerOnly = 3;
constexpr int32_t ZoomMinimum = 4;    // 1:1
constexpr int32_t ZoomMaximum = 400;  // 100:1

int32_t effectiveFitMode(const ViewerState& state) {
    const int32_t mode = state.settings.fitToWindow != 0 ? state.settings.fitToWindow : state.hostFitMode;
    return mode == FitToArea || mode == FitLargerOnly ? mode : FitOff;
}

PaintGeometry paintGeometry(int32_t areaWidth, int32_t areaHeight, const ViewerState& state) {
    const uint32_t W = areaWidth > 0 ? static_cast<uint32_t>(areaWidth) : 0;
    const uint32_t H = areaHeight > 0 ? static_cast<uint32_t>(areaHeight) : 0;
    const uint32_t w = state.width, h = state.height, z = static_cast<uint32_t>(state.settings.zoom);
    const uint32_t zoomedWidth = w * z / 4, zoomedHeight = h * z / 4;
    uint32_t fittedWidth = W, fittedHeight = h * W / w;
    if (fittedHeight > H) {
        fittedHeight = H;
        fittedWidth = w * H / h;
    }
    PaintGeometry g{};
    const int32_t mode = effectiveFitMode(state);
    const bool zoomFits = zoomedWidth <= W && zoomedHeight <= H;
    if (mode == FitToArea || (mode == FitLargerOnly && !zoomFits)) {
        g.width = fittedWidth;
        g.height = fittedHeight;
    } else {
        g.width = zoomedWidth;
        g.height = zoomedHeight;
    }
    g.x = (static_cast<int32_t>(W) - static_cast<int32_t>(g.width)) / 2;
    g.y = (static_cast<int32_t>(H) - static_cast<int32_t>(g.height)) / 2;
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

ZoomChange stepZoom(ViewerState& state, int32_t step) {
    int32_t zoom = state.settings.zoom + step;
    if (zoom > ZoomMaximum) zoom = ZoomMaximum;
    if (zoom < ZoomMinimum) zoom = ZoomMinimum;
    state.settings.zoom = zoom;
    state.settingsDirty = true;  // the zoom is saved when the window closes
    ZoomChange change{};
    if (effectiveFitMode(state) == FitOff) return change;
    // Fitting would hide the new zoom: it goes off in the host first, then,
    // if the window's own setting still fits, there too.
    change.switchHostFitOff = true;
    state.hostFitMode = FitOff;
    if (effectiveFitMode(state) != FitOff) {
        state.settings.fitToWindow = 0;
        change.publishFit = true;
    }
    return change;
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
