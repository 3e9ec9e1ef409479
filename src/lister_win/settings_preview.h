#pragma once
#include <windows.h>

#include "settings/settings.h"

// The options dialog's live preview: WM_APP sent to the viewer window with
// the address of `settings`, its low 32 bits in wParam and its high 32 bits
// in lParam. Returns once the window has handled it.
void previewSettings(HWND window, const Settings& settings);

// The receiving side: the previewed settings, or null when the message is
// not the preview this thread is sending right now. A WM_APP posted or sent
// by anyone else (another process, another thread) carries an address
// nobody vouches for and is not read.
const Settings* receivedPreview(WPARAM wParam, LPARAM lParam);

constexpr UINT PreviewMessage = WM_APP;
