#include "lister_win/settings_preview.h"

#include <cstdint>

namespace {

// The record whose preview this thread is sending; only it is trusted.
thread_local const Settings* previewInFlight = nullptr;

}  // namespace

void previewSettings(HWND window, const Settings& settings) {
    const uint64_t address = reinterpret_cast<uintptr_t>(&settings);
    const Settings* outer = previewInFlight;
    previewInFlight = &settings;
    SendMessageW(window, PreviewMessage, static_cast<WPARAM>(address & 0xFFFFFFFFu),
                 static_cast<LPARAM>(address >> 32));
    previewInFlight = outer;
}

const Settings* receivedPreview(WPARAM wParam, LPARAM lParam) {
    const uint64_t address = (uint64_t(uint32_t(lParam)) << 32) | uint32_t(wParam);
    if (!previewInFlight || address != reinterpret_cast<uintptr_t>(previewInFlight)) return nullptr;
    // A same-thread send is the only way the dialog previews.
    if (InSendMessageEx(nullptr) != ISMEX_NOSEND) return nullptr;
    return previewInFlight;
}
