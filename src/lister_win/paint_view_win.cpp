#include "lister_win/paint_view.h"

#include "view/border_colour.h"
#include "lister_win/frame_buffer.h"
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
    // Only the top and right fills are checked; an empty band paints
    // nothing and succeeds. It never reaches FillRect: Wine turns a band
    // whose right is left of its left around and paints the window's edge.
    auto fill = [&](const BandRect& band) {
        const RECT r{band.left, band.top, band.right, band.bottom};
        return band.right <= band.left || band.bottom <= band.top || FillRect(dc, &r, brush) != 0;
    };
    bool ok = fill(bands[0]);
    if (ok) {
        fill(bands[1]);
        fill(bands[2]);
        ok = fill(bands[3]);
    }
    const bool deleted = DeleteObject(brush) != 0;
    return ok && deleted;
}

void changeZoom(HWND window, ViewerState& state, int32_t steps, const POINT* about) {
    RECT client{};
    GetClientRect(window, &client);
    const POINT centre{client.right / 2, client.bottom / 2};
    const POINT at = about ? *about : centre;
    zoomSteps(state, client.right, client.bottom, steps, at.x, at.y);
}

void switchFit(HWND window, ViewerState& state, bool on) {
    switchFitting(state, on);
    InvalidateRect(window, nullptr, FALSE);
}
