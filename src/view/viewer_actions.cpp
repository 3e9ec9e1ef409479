/*
 * Turns the viewer's characters, pan keys and wheel turns into changes of the record, and tells
 * the door how much to redo. A character becomes an action through actionOfCharacter, actsNow says
 * whether it would do anything at this moment, and applyAction carries it out. Panning only
 * computes distances here; the caller moves the picture. Everything works on the caller's
 * ViewerState, and nothing here draws.
 */
#include "view/viewer_actions.h"

#include <climits>
#include <cstdio>

#include "settings/settings_store.h"
#include "view/paint_geometry.h"

// Case matters: 'i' inverts while 'I' switches the attributes, and 'u' and 'U' switch different
// filters. Only 'm' is taken in both cases; 'B', for one, gives none.
ViewerAction actionOfCharacter(char32_t c) {
    switch (c) {
    case '+': return ViewerAction::zoomIn;
    case '-': return ViewerAction::zoomOut;
    case 'b': return ViewerAction::save;
    case '.': return ViewerAction::nextScreen;
    case ',': return ViewerAction::previousScreen;
    case 'I': return ViewerAction::switchAttributes;
    case 'U': return ViewerAction::switchZoomSmoothing;
    case 'm':
    case 'M': return ViewerAction::switchMulticolour;
    case 'i': return ViewerAction::switchInvert;
    case 'u': return ViewerAction::switchSmoothing;
    default: return ViewerAction::none;
    }
}

// Adding one to the index, rather than taking one from the count, keeps a plain picture right: its
// screenCount is 0, and 0 - 1 would wrap to a huge unsigned number.
bool actsNow(const ViewerState& state, ViewerAction action) {
    switch (action) {
    case ViewerAction::none: return false;
    case ViewerAction::nextScreen: return state.screenIndex + 1 < state.screenCount;
    case ViewerAction::previousScreen: return state.screenIndex > 0;
    default: return true;
    }
}

namespace {

constexpr int32_t PanStep = 32;            // window pixels an arrow key moves the picture
constexpr int32_t PanPerNotch = 64;        // and one notch of the wheel
// Half the range, so that adding it to an offset of up to the same size still fits in int32_t,
// with either sign.
constexpr int32_t PanFar = INT32_MAX / 2;  // Home and End: as far as it goes

}  // namespace

// The distances move the picture, not the window over it, so the left arrow gives a positive dx:
// the picture goes right and uncovers what lies left.
void panOfKey(PanKey key, int32_t& dx, int32_t& dy) {
    dx = dy = 0;
    switch (key) {
    case PanKey::left: dx = PanStep; break;
    case PanKey::right: dx = -PanStep; break;
    case PanKey::up: dy = PanStep; break;
    case PanKey::down: dy = -PanStep; break;
    case PanKey::home: dx = dy = PanFar; break;
    case PanKey::end: dx = dy = -PanFar; break;
    }
}

// Each axis keeps its own remainder in the record, so small turns add up: at 64 pixels for 120
// units, a delta of 30 is 16 pixels, while a delta of 1 is about half a pixel and has to wait.
void panOfWheel(ViewerState& state, int32_t delta, bool sideways, bool shift, int32_t& dx, int32_t& dy) {
    dx = dy = 0;
    // A tilt right shows what lies right; a wheel turned up (or Shift+wheel
    // up) shows what lies above (or left).
    if (sideways || shift)
        dx = wheelUnits(state.panWheelRestX, sideways ? -delta : delta, PanPerNotch);
    else
        dy = wheelUnits(state.panWheelRestY, delta, PanPerNotch);
}

namespace {

// The old size is taken first because selecting a screen may overwrite it. A pan is kept between
// screens of equal size and dropped otherwise, as it was measured on the other size.
ActionOutcome stepScreen(ViewerState& state, uint32_t index) {
    const uint32_t width = state.width, height = state.height;
    if (!selectContainerScreen(state, index)) return {Redo::nothing, false, false};
    const bool resized = state.width != width || state.height != height;
    if (resized) state.panX = state.panY = 0;
    state.screenNumberShown = true;
    return {Redo::picture, resized, true};
}

}  // namespace

ActionOutcome applyAction(ViewerState& state, ViewerAction action) {
    switch (action) {
    case ViewerAction::nextScreen: return stepScreen(state, state.screenIndex + 1);
    // On screen 0 the unsigned index wraps to the largest value, which is no screen, so stepScreen
    // changes nothing.
    case ViewerAction::previousScreen: return stepScreen(state, state.screenIndex - 1);
    case ViewerAction::switchAttributes:
        state.showAttributes = !state.showAttributes;
        return {Redo::picture, false, false};
    case ViewerAction::switchZoomSmoothing:
        state.settings.filterZoom = !state.settings.filterZoom;
        state.settingsDirty = true;
        return {Redo::paint, false, false};
    case ViewerAction::switchMulticolour:
        // This view only: the options dialog sets what new views start with.
        state.settings.multicolorInColor = !state.settings.multicolorInColor;
        return {Redo::picture, false, false};
    case ViewerAction::switchInvert:
        state.invert = !state.invert;
        return {Redo::frame, false, false};
    case ViewerAction::switchSmoothing:
        state.settings.filterSmooth = !state.settings.filterSmooth;
        state.settingsDirty = true;
        return {Redo::frame, false, false};
    default: return {Redo::nothing, false, false};
    }
}

ActionOutcome previewSettings(ViewerState& state, const Settings& settings) {
    // Compared before the copy below, which would make the two values equal and hide the change.
    if (settings.fitToWindow != state.settings.fitToWindow) fitOptionChanged(state);
    copySettings(state.settings, settings);
    // Goes through the attached format, so a picture must have been selected before a preview.
    viewerFormat(state)->applyPalette(settings);
    return {Redo::picture, false, false};
}

// The index counts from 0 and the text from 1: index 2 of 13 gives "3 / 13". Two ten-digit
// numbers, the separator and the end take 24 bytes, so 32 always suffice.
void screenNumberText(const ViewerState& state, char (&text)[32]) {
    std::snprintf(text, sizeof text, "%u / %u", unsigned(state.screenIndex + 1), unsigned(state.screenCount));
}
