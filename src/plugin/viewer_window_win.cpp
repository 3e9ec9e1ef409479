/*
 * Runs a viewer window: its messages, keys, context menu, flash timer and the release of its
 * record. The record's pointer arrives as the create parameter, is kept in the window's user data
 * and is looked up again for each message, until WM_DESTROY clears it and releases the record. The
 * menu's toggles are sent back as WM_CHAR, so a key and its menu item take the same path. Work
 * that may run a message loop is followed by a fresh lookup before the record is touched again.
 */
#include "plugin/viewer_window.h"

#include <windowsx.h>

#include "plugin/config_dialog.h"
#include "settings/config_file.h"
#include "settings/settings_preview.h"
#include "settings/settings_store.h"
#include "view/border_colour.h"
#include "view/frame_buffer.h"
#include "view/paint_view.h"
#include "view/save_bmp.h"

HMENU contextMenu;

namespace {

// User data below this counts as no record: the zero before WM_CREATE and after destroy, and small
// numbers that cannot be an address.
constexpr ULONG_PTR NoRecordBelow = 64;

void invalidate(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Dialogs, menus and message boxes run a message loop, in which the host may
// destroy the viewer and so free its record. After each, the record is looked
// up again: null when the window no longer holds the same one.
ViewerState* stillHeld(HWND window, const ViewerState* earlier) {
    // Only the addresses are compared; `earlier` may already be freed and must not be read here.
    ViewerState* now = viewerRecord(window);
    return now == earlier ? now : nullptr;
}

// A new plain picture may flash differently and have another border.
void renderAgain(HWND window, ViewerState& state) {
    updateFlashTimer(window, state);
    renderWithBorderColour(state);
    invalidate(window);
}

// Unlike renderAgain, this leaves the flash timer running as it was.
void showFrame(HWND window, ViewerState& state) {
    renderFrame(state, true, true);
    invalidate(window);
}

// The record afterwards, when the window still holds it.
ViewerState* saveBmp(HWND window, ViewerState& state) {
    char16_t name[FileNameUnits];
    // The name lies on the stack, so it outlives the record if the dialog's loop frees that; the
    // record is checked before the answer is used.
    const bool chosen = askBmpName(window, state, name);
    ViewerState* still = stillHeld(window, &state);
    if (!still || !chosen) return still;
    writeBmp(window, *still, name);
    return stillHeld(window, still);
}

void handleKey(HWND window, ViewerState& state, WPARAM key) {
    if (state.frameState != frameReady) return;  // nothing until the first paint
    // WM_CHAR carries the character typed, so case matters: 'i' inverts, 'I' toggles the
    // attributes.
    switch (key) {
    case '+':
    case '-':
        changeZoom(window, state, key == '+' ? +1 : -1);
        invalidate(window);
        break;
    case 'I':
        state.showAttributes = !state.showAttributes;
        renderAgain(window, state);
        break;
    case 'U':
        state.settings.filterZoom = !state.settings.filterZoom;
        // Makes destroy publish the settings when the window closes. The invert and attribute
        // toggles do not set it, so they end with the record.
        state.settingsDirty = true;
        // A repaint is enough here: the frame's pixels stay, whereas 'u' has to render them again.
        invalidate(window);
        break;
    case 'b':
        if (ViewerState* still = saveBmp(window, state)) showFrame(window, *still);
        break;
    case '.':
    case ',':
        // A tape's screens, in turn; keys the Lister leaves to its plug-ins.
        if (selectContainerScreen(state, key == '.' ? state.screenIndex + 1 : state.screenIndex - 1))
            renderAgain(window, state);
        break;
    case 'i':
        state.invert = !state.invert;
        showFrame(window, state);
        break;
    case 'u':
        state.settings.filterSmooth = !state.settings.filterSmooth;
        state.settingsDirty = true;
        showFrame(window, state);
        break;
    default:
        break;
    }
}

void paint(HWND window, ViewerState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    const bool painted = dc && GetClientRect(window, &client) &&
                         paintView(dc, client.right, client.bottom, state, true, window);
    // Called even when drawing failed, to close what BeginPaint opened, and before the message
    // box, whose loop would otherwise run with the paint still open.
    EndPaint(window, &ps);
    // A frame that could not be made has told the user already, in a box.
    if (painted || !stillHeld(window, &state)) return;
    MessageBoxA(window, "Error painting window.", "Mirel plugin", MB_ICONERROR);
    DestroyWindow(GetParent(window));  // closes the Lister window, and this one with it
}

void destroy(HWND window, ViewerState* state) {
    KillTimer(window, FlashTimerId);
    // Cleared before the settings are published and the record released, so a message arriving
    // meanwhile finds no record and gets the default handling.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!state->isThumbnail && state->settingsDirty)
        publishSettings(state->settings, false, true, true, false, window);
    releaseViewer(state, true);
}

void applyPreview(HWND window, ViewerState& state, WPARAM wParam, LPARAM lParam) {
    const Settings* previewed = receivedPreview(wParam, lParam);
    if (!previewed) return;
    // settingsDirty is left alone, so a preview by itself is not published when the window closes.
    copySettings(state.settings, *previewed);
    viewerFormat(state)->applyPalette(*previewed);
    renderAgain(window, state);
}

}  // namespace

ViewerState* viewerRecord(HWND window) {
    const auto value = static_cast<ULONG_PTR>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return value < NoRecordBelow ? nullptr : reinterpret_cast<ViewerState*>(value);
}

LRESULT CALLBACK viewerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    ViewerState* state = viewerRecord(window);
    // Takes what comes before WM_CREATE, such as WM_NCCREATE, and after destroy, such as
    // WM_NCDESTROY.
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        destroy(window, state);
        return 0;
    // A failed paint may destroy this window through its parent, leaving `state` dangling; hence
    // the lookup after the switch.
    case WM_PAINT:
        paint(window, *state);
        break;
    case WM_SIZE:
        invalidate(window);
        break;
    case WM_CONTEXTMENU:
        showContextMenu(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), *state);
        break;
    case WM_CHAR:
        handleKey(window, *state, wParam);
        break;
    case WM_TIMER:
        // Ticks before the first frame is made are dropped, and the phase stays as it was.
        if (state->frameState == frameReady) {
            state->flashPhase = !state->flashPhase;
            showFrame(window, *state);
        }
        break;
    case PreviewMessage:
        applyPreview(window, *state, wParam, lParam);
        break;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // Last, once the message's work is done with the record.
    if (ViewerState* still = stillHeld(window, state)) showDueFilterError(*still);
    return 0;
}

void showContextMenu(HWND window, int x, int y, ViewerState& state) {
    if (state.frameState != frameReady) return;
    // Both are -1 when the menu is asked for from the keyboard. It then opens at the window's
    // centre, in screen coordinates: edges at 100 and 500 give x = 300.
    if (x == -1 && y == -1) {
        RECT r;
        GetWindowRect(window, &r);
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }
    auto mark = [](bool on) { return UINT(MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    // One menu serves every viewer window, so its marks are set from this record before each
    // showing.
    CheckMenuItem(contextMenu, commandSmoothFilter, mark(state.settings.filterSmooth));
    CheckMenuItem(contextMenu, commandZoomFilter, mark(state.settings.filterZoom));
    CheckMenuItem(contextMenu, commandInvert, mark(state.invert));
    CheckMenuItem(contextMenu, commandAttributes, mark(state.showAttributes));
    // TPM_RETURNCMD gives the chosen command as the result, 0 when dismissed, instead of posting
    // WM_COMMAND.
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(contextMenu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, window, nullptr));
    ViewerState* still = stillHeld(window, &state);
    if (!still) return;
    switch (command) {
    case commandConfig: {
        // A copy, because while the dialog is open a preview may overwrite the record's settings,
        // or the record may be freed.
        const Settings earlier = still->settings;
        showOptionsDialog(window, earlier);
        break;
    }
    // Sent through the window procedure, so handleKey does the toggling, the marking as changed
    // and the redraw.
    case commandSmoothFilter: SendMessageW(window, WM_CHAR, 'u', 0); break;
    case commandZoomFilter: SendMessageW(window, WM_CHAR, 'U', 0); break;
    case commandInvert: SendMessageW(window, WM_CHAR, 'i', 0); break;
    case commandAttributes: SendMessageW(window, WM_CHAR, 'I', 0); break;
    case commandSaveBmp: saveBmp(window, *still); break;
    default: break;  // dismissed, or "Zoom", which only shows the keys
    }
}
