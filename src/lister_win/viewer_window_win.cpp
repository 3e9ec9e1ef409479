#include "lister_win/viewer_window.h"

#include <windowsx.h>

#include "lister_win/config_dialog.h"
#include "settings/config_file.h"
#include "lister_win/settings_preview.h"
#include "settings/settings_store.h"
#include "view/border_colour.h"
#include "lister_win/copy_picture.h"
#include "lister_win/frame_buffer.h"
#include "view/paint_geometry.h"
#include "lister_win/paint_view.h"
#include "lister_win/save_picture.h"
#include "view/viewer_actions.h"

HMENU contextMenu;

namespace {

constexpr ULONG_PTR NoRecordBelow = 64;
constexpr UINT_PTR ScreenNumberTimerId = 2;
constexpr UINT ScreenNumberMilliseconds = 1500;
constexpr int ScreenNumberMargin = 6;

void invalidate(HWND window) { InvalidateRect(window, nullptr, FALSE); }

// Dialogs, menus and message boxes run a message loop, in which the host may
// destroy the viewer and so free its record. After each, the record is looked
// up again: null when the window no longer holds the same one.
ViewerState* stillHeld(HWND window, const ViewerState* earlier) {
    ViewerState* now = viewerRecord(window);
    return now == earlier ? now : nullptr;
}

// A new plain picture may flash differently and have another border.
void renderAgain(HWND window, ViewerState& state) {
    updateFlashTimer(window, state);
    renderWithBorderColour(state);
    invalidate(window);
}

void showFrame(HWND window, ViewerState& state) {
    renderFrame(state, true, true);
    invalidate(window);
}

// The record afterwards, when the window still holds it.
ViewerState* savePicture(HWND window, ViewerState& state) {
    char16_t name[FileNameUnits];
    ExportType type = ExportType::bmp;
    const bool chosen = askExportName(window, state, name, type);
    ViewerState* still = stillHeld(window, &state);
    if (!still || !chosen) return still;
    writeExport(window, *still, name, type);
    return stillHeld(window, still);
}

// Moves the picture; false when it cannot move that way at all.
bool pan(HWND window, ViewerState& state, int32_t dx, int32_t dy) {
    RECT client{};
    GetClientRect(window, &client);
    const bool movable = movePicture(state, client.right, client.bottom, dx, dy);
    if (movable) invalidate(window);
    return movable;
}

// An arrow along which the picture cannot move stays the host's (some
// hosts page through files with them).
bool panKey(HWND window, ViewerState& state, WPARAM key) {
    PanKey which;
    switch (key) {
    case VK_LEFT: which = PanKey::left; break;
    case VK_RIGHT: which = PanKey::right; break;
    case VK_UP: which = PanKey::up; break;
    case VK_DOWN: which = PanKey::down; break;
    case VK_HOME: which = PanKey::home; break;
    case VK_END: which = PanKey::end; break;
    default: return false;
    }
    int32_t dx, dy;
    panOfKey(which, dx, dy);
    return pan(window, state, dx, dy);
}

// The character a key makes, read without disturbing a pending dead key.
wchar_t typedCharacter(WPARAM key, LPARAM lParam) {
    BYTE keys[256];
    wchar_t text[4];
    if (!GetKeyboardState(keys)) return 0;
    const UINT noStateChange = 4;
    const int n = ToUnicode(static_cast<UINT>(key), (lParam >> 16) & 0xFF, keys, text, 4, noStateChange);
    return n == 1 ? text[0] : 0;
}

// A key down: the viewer's own keys are answered as handled (a host that
// asks then leaves them alone); the characters themselves act at WM_CHAR.
bool keyDown(HWND window, ViewerState& state, WPARAM key, LPARAM lParam) {
    if (state.frameState != frameReady) return false;
    if (key == 'C' && GetKeyState(VK_CONTROL) < 0) {
        copyPicture(window, state);  // may show a box: the record is not used after it
        return true;
    }
    return panKey(window, state, key) || actsNow(state, actionOfCharacter(typedCharacter(key, lParam)));
}

// The wheel scrolls (Shift or a tilt: sideways); with Ctrl it zooms about
// the pointer, one quarter step a notch.
void wheel(HWND window, ViewerState& state, int delta, WORD keys, LPARAM screenPoint, bool sideways) {
    if (state.frameState != frameReady) return;
    if (keys & MK_CONTROL) {
        const int32_t steps = wheelUnits(state.zoomWheelRest, delta, 1);
        POINT at{GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint)};
        ScreenToClient(window, &at);
        if (steps != 0) changeZoom(window, state, steps, &at);
        invalidate(window);
        return;
    }
    int32_t dx, dy;
    panOfWheel(state, delta, sideways, (keys & MK_SHIFT) != 0, dx, dy);
    pan(window, state, dx, dy);
}

void drag(HWND window, ViewerState& state, UINT message, LPARAM lParam) {
    const int32_t x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    if (message == WM_LBUTTONDOWN && state.frameState == frameReady) {
        SetCapture(window);
        state.dragging = true;
    } else if (message == WM_MOUSEMOVE && state.dragging) {
        pan(window, state, x - state.dragX, y - state.dragY);  // the picture follows the pointer
    } else if (message == WM_LBUTTONUP && state.dragging) {
        ReleaseCapture();  // WM_CAPTURECHANGED ends the drag
    }
    state.dragX = x;
    state.dragY = y;
}

// Whether the picture is shown fitted to the window now.
bool shownFitted(HWND window, const ViewerState& state) {
    RECT client{};
    GetClientRect(window, &client);
    return paintGeometry(client.right, client.bottom, state).fitted;
}

void redo(HWND window, ViewerState& state, ActionOutcome outcome) {
    // A picture of another size needs another frame, made by the next paint.
    if (outcome.resized) releaseFrame(state);
    if (outcome.screenStepped) SetTimer(window, ScreenNumberTimerId, ScreenNumberMilliseconds, nullptr);
    switch (outcome.redo) {
    case Redo::nothing: break;
    case Redo::paint: invalidate(window); break;
    case Redo::frame: showFrame(window, state); break;
    case Redo::picture: renderAgain(window, state); break;
    }
}

void handleKey(HWND window, ViewerState& state, WPARAM key) {
    if (state.frameState != frameReady) return;  // nothing until the first paint
    const ViewerAction action = actionOfCharacter(static_cast<char32_t>(key));
    switch (action) {
    case ViewerAction::zoomIn:
    case ViewerAction::zoomOut:
        changeZoom(window, state, action == ViewerAction::zoomIn ? +1 : -1, nullptr);
        invalidate(window);
        break;
    case ViewerAction::save:
        if (ViewerState* still = savePicture(window, state)) showFrame(window, *still);
        break;
    default: redo(window, state, applyAction(state, action)); break;
    }
}

// Which of a file's screens is shown, over the picture's top left corner:
// drawn on the window only, never into the picture saved or copied.
void paintScreenNumber(HDC dc, const RECT& client, const ViewerState& state) {
    wchar_t text[32];
    const int length = wsprintfW(text, L"%u / %u", state.screenIndex + 1, state.screenCount);
    const PaintGeometry g = paintGeometry(client.right, client.bottom, state);
    RECT box{g.x > 0 ? g.x : 0, g.y > 0 ? g.y : 0, 0, 0};
    DrawTextW(dc, text, length, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    OffsetRect(&box, ScreenNumberMargin, ScreenNumberMargin);
    InflateRect(&box, ScreenNumberMargin / 2, 0);
    SetTextColor(dc, RGB(255, 255, 255));
    SetBkColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, OPAQUE);
    ExtTextOutW(dc, box.left + ScreenNumberMargin / 2, box.top, ETO_OPAQUE, &box, text, length, nullptr);
}

void paint(HWND window, ViewerState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    const bool painted = dc && GetClientRect(window, &client) &&
                         paintView(dc, client.right, client.bottom, state, true, window);
    if (painted && state.screenNumberShown) paintScreenNumber(dc, client, state);
    EndPaint(window, &ps);
    // A frame that could not be made has told the user already, in a box.
    if (painted || !stillHeld(window, &state)) return;
    MessageBoxA(window, "Error painting window.", "Mirel plugin", MB_ICONERROR);
    DestroyWindow(GetParent(window));  // closes the Lister window, and this one with it
}

void destroy(HWND window, ViewerState* state) {
    KillTimer(window, FlashTimerId);
    KillTimer(window, ScreenNumberTimerId);
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    if (!state->isThumbnail && state->settingsDirty)
        publishSettings(state->settings, false, true, true, false, window);
    releaseViewer(state, true);
}

void applyPreview(HWND window, ViewerState& state, WPARAM wParam, LPARAM lParam) {
    const Settings* previewed = receivedPreview(wParam, lParam);
    if (!previewed) return;
    if (previewed->fitToWindow != state.settings.fitToWindow) fitOptionChanged(state);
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
    if (!state) return DefWindowProcW(window, message, wParam, lParam);
    LRESULT result = 0;
    switch (message) {
    case WM_DESTROY:
        destroy(window, state);
        return 0;
    case WM_PAINT:
        paint(window, *state);
        break;
    case WM_SIZE:
        invalidate(window);
        break;
    case WM_CONTEXTMENU:
        showContextMenu(window, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam), *state);
        break;
    case WM_KEYDOWN:
        if (!keyDown(window, *state, wParam, lParam)) return DefWindowProcW(window, message, wParam, lParam);
        result = 1;
        break;
    case WM_CHAR:
        handleKey(window, *state, wParam);
        break;
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
        wheel(window, *state, GET_WHEEL_DELTA_WPARAM(wParam), GET_KEYSTATE_WPARAM(wParam), lParam,
              message == WM_MOUSEHWHEEL);
        break;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        drag(window, *state, message, lParam);
        break;
    case WM_LBUTTONDBLCLK:
        // Back and forth between fitted and the zoom, with no key: in a
        // host's quick view the keys stay in its file list.
        if (state->frameState == frameReady) switchFit(window, *state, !shownFitted(window, *state));
        break;
    case WM_CAPTURECHANGED:
        state->dragging = false;
        break;
    case WM_TIMER:
        if (wParam == ScreenNumberTimerId) {
            KillTimer(window, ScreenNumberTimerId);
            state->screenNumberShown = false;
            invalidate(window);
        } else if (state->frameState == frameReady) {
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
    return result;
}

void showContextMenu(HWND window, int x, int y, ViewerState& state) {
    if (state.frameState != frameReady) return;
    if (x == -1 && y == -1) {
        RECT r;
        GetWindowRect(window, &r);
        x = (r.left + r.right) / 2;
        y = (r.top + r.bottom) / 2;
    }
    auto mark = [](bool on) { return UINT(MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
    CheckMenuItem(contextMenu, commandSmoothFilter, mark(state.settings.filterSmooth));
    CheckMenuItem(contextMenu, commandZoomFilter, mark(state.settings.filterZoom));
    CheckMenuItem(contextMenu, commandInvert, mark(state.invert));
    CheckMenuItem(contextMenu, commandAttributes, mark(state.showAttributes));
    CheckMenuItem(contextMenu, commandMulticolorColor, mark(state.settings.multicolorInColor));
    const bool fitted = shownFitted(window, state);
    CheckMenuItem(contextMenu, commandFit, mark(fitted));
    // A tape's steps, for files of several screens only; greyed at either end.
    RemoveMenu(contextMenu, commandNextScreen, MF_BYCOMMAND);
    RemoveMenu(contextMenu, commandPreviousScreen, MF_BYCOMMAND);
    if (state.screenCount > 1) {
        auto enabled = [](bool on) { return UINT(MF_STRING | (on ? MF_ENABLED : MF_GRAYED)); };
        AppendMenuA(contextMenu, enabled(state.screenIndex + 1 < state.screenCount), commandNextScreen,
                    "&Next screen\t.");
        AppendMenuA(contextMenu, enabled(state.screenIndex > 0), commandPreviousScreen, "&Previous screen\t,");
    }
    const UINT command = static_cast<UINT>(
        TrackPopupMenuEx(contextMenu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, x, y, window, nullptr));
    ViewerState* still = stillHeld(window, &state);
    if (!still) return;
    switch (command) {
    case commandConfig: {
        const Settings earlier = still->settings;
        showOptionsDialog(window, earlier);
        break;
    }
    case commandSmoothFilter: SendMessageW(window, WM_CHAR, 'u', 0); break;
    case commandZoomFilter: SendMessageW(window, WM_CHAR, 'U', 0); break;
    case commandInvert: SendMessageW(window, WM_CHAR, 'i', 0); break;
    case commandAttributes: SendMessageW(window, WM_CHAR, 'I', 0); break;
    case commandMulticolorColor: SendMessageW(window, WM_CHAR, 'm', 0); break;
    case commandSaveBmp: savePicture(window, *still); break;
    case commandFit: switchFit(window, *still, !fitted); break;
    case commandCopy: copyPicture(window, *still); break;  // may show a box: the record is not used after it
    case commandNextScreen: SendMessageW(window, WM_CHAR, '.', 0); break;
    case commandPreviousScreen: SendMessageW(window, WM_CHAR, ',', 0); break;
    default: break;  // dismissed, or "Zoom", which only shows the keys
    }
}
