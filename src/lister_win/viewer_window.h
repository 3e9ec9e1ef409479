#pragma once
#include <windows.h>

#include "view/viewer_state.h"

// The viewer window's procedure: takes the record handed to CreateWindowExW
// over at WM_CREATE and releases it at WM_DESTROY.
LRESULT CALLBACK viewerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The shared popup menu for one window, at a screen point (-1, -1: from the
// keyboard, at the window's centre).
void showContextMenu(HWND window, int x, int y, ViewerState& state);

// The record a window holds, or null (user data below 64).
ViewerState* viewerRecord(HWND window);

// Menu commands, shared with the module that builds the menu.
enum MenuCommand : UINT {
    commandConfig = 1010,
    commandSmoothFilter = 1011,
    commandZoomFilter = 1012,
    commandInvert = 1013,
    commandAttributes = 1014,
    commandSaveBmp = 1015,
    commandZoom = 1016,
    commandMulticolorColor = 1017,
    commandFit = 1018,
    commandCopy = 1019,
    commandNextScreen = 1020,  // shown only for files of several screens
    commandPreviousScreen = 1021,
};

// The one popup menu all viewer windows share, built at process attach.
extern HMENU contextMenu;
