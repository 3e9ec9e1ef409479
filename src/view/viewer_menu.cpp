/*
 * Builds the context menu as a list in the caller's array, reading ticks and greying from the
 * record as it is at the call, so it has to be built anew for each showing.
 */
#include "view/viewer_menu.h"

size_t viewerMenu(const ViewerState& s, bool fitted, ViewerMenuItem (&items)[ViewerMenuCapacity]) {
    size_t n = 0;
    // Appends without checking for room: nine fixed items and the two screen steps fill
    // ViewerMenuCapacity exactly, so another item needs a larger capacity.
    const auto add = [&](const char* label, MenuKind kind, ViewerAction action, int tick, bool enabled = true) {
        items[n++] = {label, kind, action, int8_t(tick), enabled};
    };
    add("_Copy", MenuKind::copy, ViewerAction::none, -1);
    add("_Fit to window", MenuKind::fit, ViewerAction::none, fitted);
    add("_Multicolour in colour", MenuKind::action, ViewerAction::switchMulticolour, s.settings.multicolorInColor);
    add("_Config...", MenuKind::options, ViewerAction::none, -1);
    add("Save _BMP...", MenuKind::action, ViewerAction::save, -1);
    add("_Attributes", MenuKind::action, ViewerAction::switchAttributes, s.showAttributes);
    add("_Invert", MenuKind::action, ViewerAction::switchInvert, s.invert);
    add("Zoom filter", MenuKind::action, ViewerAction::switchZoomSmoothing, s.settings.filterZoom);
    add("Smooth filter", MenuKind::action, ViewerAction::switchSmoothing, s.settings.filterSmooth);
    // A plain picture has a count of 0 and a single-screen file 1; neither gets the steps.
    if (s.screenCount > 1) {
        add("_Next screen", MenuKind::action, ViewerAction::nextScreen, -1, actsNow(s, ViewerAction::nextScreen));
        add("_Previous screen", MenuKind::action, ViewerAction::previousScreen, -1,
            actsNow(s, ViewerAction::previousScreen));
    }
    return n;
}
