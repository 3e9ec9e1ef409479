#include "view/paint_view.h"

#include "settings/settings_store.h"
#include "view/border_colour.h"
#include "view/frame_buffer.h"
#include "view/paint_geometry.h"

namespace {

// Makes and renders the frame on the first paint of a record.
bool ensureFrame(HDC dc, ViewerState& state, bool report, HWND owner) {
    if (state.frameState == frameNotCreated) {
        if (failed(createFrameBuffer(state, dc, report, owner))) return false;
        renderWithBorderColour(state);
    }
    return state.frameState == frameReady;
}

}  // namespace

bool paintView(HDC dc, int32_t areaWidth, int32_t areaHeight, ViewerState& state, bool report, HWND owner) {
    if (!ensureFrame(dc, state, report, owner)) return false;
    const PaintGeometry g = paintGeometry(areaWidth, areaHeight, state);
    if (!SetStretchBltMode(dc, g.halftone ? HALFTONE : COLORONCOLOR)) return false;
    SetBrushOrgEx(dc, 0, 0, nullptr);
    const int width = static_cast<int>(g.width), height = static_cast<int>(g.height);
    // The frame is a bottom-up DIB holding the picture top row first: a
    // negative height turns it the right way up.
    if (!StretchBlt(dc, g.x, g.y + height - 1, width, -height, static_cast<HDC>(state.memoryDc), 0, 0,
                    static_cast<int>(state.width), static_cast<int>(state.height), SRCCOPY))
        return false;
    return fillBorder(dc, state.borderColour, areaWidth, areaHeight, g.x, g.y, width, height);
}

bool fillBorder(HDC dc, uint32_t colour, int32_t areaWidth, int32_t areaHeight, int32_t left, int32_t top,
                int32_t width, int32_t height) {
    HBRUSH brush = CreateSolidBrush(swapRedBlue(colour));
    if (!brush) return false;
    PaintGeometry picture{left, top, static_cast<uint32_t>(width), static_cast<uint32_t>(height), false};
    BandRect bands[4];
    borderBands(areaWidth, areaHeight, picture, bands);
    RECT r[4];
    for (int i = 0; i < 4; ++i) r[i] = RECT{bands[i].left, bands[i].top, bands[i].right, bands[i].bottom};
    // Only the top and right fills are checked; an empty band paints
    // nothing and succeeds.
    bool ok = FillRect(dc, &r[0], brush) != 0;
    if (ok) {
        FillRect(dc, &r[1], brush);
        FillRect(dc, &r[2], brush);
        ok = FillRect(dc, &r[3], brush) != 0;
    }
    const bool deleted = DeleteObject(brush) != 0;
    return ok && deleted;
}

void changeZoom(HWND window, ViewerState& state, int32_t step) {
    const ZoomChange change = stepZoom(state, step);
    if (change.switchHostFitOff) {
        PostMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(0, HostFitCommand), reinterpret_cast<LPARAM>(window));
        InvalidateRect(window, nullptr, FALSE);
    }
    // The zoom itself reaches the shared settings when the window closes.
    if (change.publishFit) mergeFitIntoShared(state.settings.fitToWindow);
}
