#include "lister_win/copy_picture.h"

#include <cstring>

#include "foundation/guarded_heap.h"
#include "foundation/report_status.h"
#include "view/bmp.h"

namespace {

constexpr size_t BmpFileHeaderBytes = 14;  // what a BMP file has and CF_DIB has not
constexpr int ClipboardAttempts = 20;
constexpr DWORD ClipboardRetryMilliseconds = 25;

// Clipboard managers and other programs hold the clipboard for a moment:
// it is asked for again for half a second before it counts as busy.
bool openClipboardPatiently(HWND window) {
    for (int attempt = 1;; ++attempt) {
        if (OpenClipboard(window)) return true;
        if (attempt == ClipboardAttempts) return false;
        Sleep(ClipboardRetryMilliseconds);
    }
}

// The system's own error, or a generic one when the call set none.
Status lastError() {
    const DWORD code = GetLastError();
    return osErrorFailure(code != 0 ? code : ERROR_CLIPBOARD_NOT_OPEN);
}

// The clipboard takes the memory only when SetClipboardData succeeds.
Status putOnClipboard(HWND window, const uint8_t* dib, size_t bytes) {
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* at = memory ? GlobalLock(memory) : nullptr;
    if (!at) {
        if (memory) GlobalFree(memory);
        return statusNoMemory;
    }
    std::memcpy(at, dib, bytes);
    GlobalUnlock(memory);
    if (!openClipboardPatiently(window)) {
        const Status result = lastError();
        GlobalFree(memory);
        return result;
    }
    Status result = statusOk;
    if (!EmptyClipboard() || !SetClipboardData(CF_DIB, memory)) {
        result = lastError();
        GlobalFree(memory);
    }
    CloseClipboard();
    return result;
}

}  // namespace

bool copyPicture(HWND window, const ViewerState& state) {
    uint8_t* block = nullptr;
    size_t bytes = 0;
    Status result =
        encodeBmp(state.indexPixels, state.colours, state.colourCount, state.width, state.height, block, bytes);
    if (!failed(result)) result = putOnClipboard(window, block + BmpFileHeaderBytes, bytes - BmpFileHeaderBytes);
    guardedFree(block);
    reportStatus(result, window);
    return !failed(result);
}
