/*
 * Sets the module up when the process loads it and takes it down on unload. DllMain hands the
 * instance to attach, which stores it, loads the settings, fills the row offset table, registers
 * the window class and builds the shared menu, in that order. A step that fails makes the load
 * fail, and detach later undoes the menu and the class.
 */
#include <windows.h>

#include "formats/row_offset_table.h"
#include "foundation/report_status.h"
#include "lister_win/module.h"
#include "lister_win/viewer_window.h"
#include "settings/config_file.h"

HINSTANCE moduleInstance;
ATOM viewerClass;

namespace {

bool registerViewerClass() {
    WNDCLASSW windowClass{};
    // Windows sends WM_LBUTTONDBLCLK, which viewerWindowProc answers, only to classes with this
    // style.
    windowClass.style = CS_DBLCLKS;  // a double-click switches fitting
    windowClass.lpfnWndProc = viewerWindowProc;
    windowClass.hInstance = moduleInstance;
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = L"Mirel_win_class";
    viewerClass = RegisterClassW(&windowClass);
    return viewerClass != 0;
}

// Each item goes in at the top, so the last inserted is the first shown.
bool buildContextMenu() {
    static const struct {
        UINT command;
        const char* text;
    } items[] = {
        {commandCopy, "&Copy\tCtrl+C"},          {commandFit, "&Fit to window\tDouble-click"},
        {commandMulticolorColor, "&Multicolour in colour\tM"},
        {commandConfig, "&Config..."},           {commandSaveBmp, "Save &BMP...\tB"},
        {commandZoom, "Zoom\tNum +/-"},          {commandAttributes, "&Attributes\tShift+I"},
        {commandInvert, "&Invert\tI"},           {commandZoomFilter, "Zoom filter\tShift+U"},
        {commandSmoothFilter, "Smooth filter\tU"},
    };
    contextMenu = CreatePopupMenu();
    if (!contextMenu) return false;
    for (const auto& item : items) {
        if (!InsertMenuA(contextMenu, 0, MF_BYPOSITION | MF_STRING, item.command, item.text)) {
            // The load fails and the module is unloaded: the menu would leak.
            DestroyMenu(contextMenu);
            // Cleared so that a later detach does not pass on a handle already destroyed.
            contextMenu = nullptr;
            return false;
        }
    }
    return true;
}

bool attach(HINSTANCE instance) {
    // Stored first, since registerViewerClass reads it.
    moduleInstance = instance;
    if (!initSettings(instance)) return false;
    fillRowOffsetTable();
    if (!registerViewerClass()) {
        reportStatus(reportedFailure("Error registering window class"), nullptr);
        return false;
    }
    if (!buildContextMenu()) {
        reportStatus(reportedFailure("Could not create menu object"), nullptr);
        // The atom stands in for the class name: its value in the low word, the rest of the
        // pointer zero.
        UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(viewerClass)), moduleInstance);
        return false;
    }
    return true;
}

void detach() {
    DestroyMenu(contextMenu);
    UnregisterClassW(reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(viewerClass)), moduleInstance);
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) return attach(instance) ? TRUE : FALSE;
    if (reason == DLL_PROCESS_DETACH) detach();
    // Thread notifications need no work and succeed.
    return TRUE;
}
