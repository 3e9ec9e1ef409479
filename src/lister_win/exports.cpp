/*
 * Connects the host's calls to the viewer: opening a file in a child window, copying, changing the
 * fit, and supplying the detect string and thumbnails. ListLoadW fills a record and hands it to
 * the new window; ListSendCommand later gets the record back from the window handle and does
 * nothing when there is none.
 */
#include "lister_win/exports.h"

#include <cstring>

#include "formats/detect_string.h"
#include "foundation/guarded_heap.h"
#include "foundation/report_status.h"
#include "lister_win/module.h"
#include "lister_win/viewer_window.h"
#include "settings/settings_store.h"
#include "lister_win/copy_picture.h"
#include "lister_win/frame_buffer.h"
#include "view/load_picture.h"
#include "view/paint_geometry.h"
#include "lister_win/thumbnail.h"

HWND __stdcall ListLoadW(HWND parentWindow, wchar_t* fileToLoad, int showFlags) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) {
        reportStatus(statusNoMemory, parentWindow);
        return nullptr;
    }
    state->settings = snapshotSettings();
    // The picture is loaded before the window is made, so a file that cannot be read never shows
    // an empty viewer.
    Status result = loadPictureFile(*state, reinterpret_cast<const char16_t*>(fileToLoad));
    if (!failed(result)) {
        state->hostFitMode = hostFitMode(showFlags);
        // The class is given by its atom, passed in place of a name pointer. The record travels as
        // the creation parameter, and the window starts with no size.
        HWND window = CreateWindowExW(0, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(viewerClass)), L"Mirel",
                                      WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parentWindow, nullptr, moduleInstance, state);
        if (window) {
            updateFlashTimer(window, *state);
            return window;
        }
        result = osErrorFailure(GetLastError(), "Error creating window");
    }
    // Reached both when loading failed and when the window could not be made; `result` tells
    // which.
    releaseViewer(state, true);
    reportStatus(result, parentWindow);
    return nullptr;
}

// The narrow-character entry loads nothing; it tells the user which host version is needed and
// returns null.
HWND __stdcall ListLoad(HWND, char*, int) {
    MessageBoxA(nullptr, "Total Commander version 7.50 or later is REQUIRED", "Mirel plugin", MB_ICONERROR);
    return nullptr;
}

int __stdcall ListSendCommand(HWND listWindow, int command, int parameter) {
    ViewerState* state = viewerRecord(listWindow);
    if (!state) return 0;
    // A failed copy has told the user in a box, whose message loop may have
    // freed the record: nothing follows it. Before the first paint there is
    // nothing to copy.
    if (command == lc_copy)
        return state->frameState == frameReady && copyPicture(listWindow, *state) ? LISTPLUGIN_OK : LISTPLUGIN_ERROR;
    if (command != lc_newparams) return 0;
    // The mode is stored first, since fitOptionChanged is given only the record to work from.
    state->hostFitMode = hostFitMode(parameter);
    fitOptionChanged(*state);
    InvalidateRect(listWindow, nullptr, FALSE);
    return 0;
}

// Copies the extended string when it fits whole, otherwise the plain one; a buffer too small for
// either is left untouched, so the host never gets a string cut short.
void __stdcall ListGetDetectString(char* buffer, int bufferSize) {
    if (bufferSize >= static_cast<int>(sizeof(ExtendedDetectString)))
        std::memcpy(buffer, ExtendedDetectString, sizeof(ExtendedDetectString));
    else if (bufferSize >= static_cast<int>(sizeof(DetectString)))
        std::memcpy(buffer, DetectString, sizeof(DetectString));
}

// A length of -1 reaches makeThumbnail as 4294967295.
HBITMAP __stdcall ListGetPreviewBitmapW(wchar_t* fileToLoad, int width, int height, char* contentBuffer,
                                        int contentBufferLength) {
    // The length is taken as unsigned: a negative one reads the file.
    return makeThumbnail(reinterpret_cast<const char16_t*>(fileToLoad), width, height,
                         reinterpret_cast<const uint8_t*>(contentBuffer), static_cast<uint32_t>(contentBufferLength));
}

// Thumbnails come from the UTF-16 entry only.
HBITMAP __stdcall ListGetPreviewBitmap(char*, int, int, char*, int) { return nullptr; }
