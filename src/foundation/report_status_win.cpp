/*
 * Turns a failed Status into message boxes, first the system's text and then the message, and
 * stays silent for a success or a failure without StatusReport.
 */
#include "foundation/report_status.h"

static const char Caption[] = "Mirel plugin";

static void showSystemText(DWORD osError, HWND owner) {
    wchar_t* systemText = nullptr;
    const wchar_t* text = L"Not enough memory";
    // A memory shortage uses the fixed text, so no text buffer has to be allocated to report it.
    if (osError != ERROR_NOT_ENOUGH_MEMORY) {
        DWORD length = FormatMessageW(
            FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
            osError, 0x400, reinterpret_cast<wchar_t*>(&systemText), 0, nullptr);
        if (length == 0 || !systemText) return;
        text = systemText;
    }
    wchar_t caption[sizeof Caption];
    if (!MultiByteToWideChar(CP_ACP, MB_PRECOMPOSED, Caption, sizeof Caption, caption, sizeof Caption))
        caption[0] = 0;
    caption[sizeof Caption - 1] = 0;
    MessageBoxW(owner, text, caption, MB_ICONERROR);
    // FORMAT_MESSAGE_ALLOCATE_BUFFER takes the text from the local heap, so LocalFree releases it;
    // with the fixed text systemText is still null.
    if (systemText) LocalFree(systemText);
}

void reportStatus(Status status, HWND owner) {
    if (!(status.flags & StatusFailed) || !(status.flags & StatusReport)) return;
    if (status.flags & StatusHasOsError) showSystemText(status.osError, owner);
    if (status.message) MessageBoxA(owner, status.message, Caption, MB_ICONERROR);
}
