#pragma once
// The clipboard is one for every process in a Wine prefix, and the 64- and
// 32-bit test processes run side by side: tests that use it take turns
// through a named mutex, held for the lock's life.
#include <windows.h>

class ClipboardLock {
public:
    ClipboardLock() : mutex_(CreateMutexW(nullptr, FALSE, L"MirelTestsClipboard")) {
        if (mutex_) WaitForSingleObject(mutex_, INFINITE);  // an abandoned one is ours too
    }
    ~ClipboardLock() {
        if (!mutex_) return;
        ReleaseMutex(mutex_);
        CloseHandle(mutex_);
    }
    ClipboardLock(const ClipboardLock&) = delete;
    ClipboardLock& operator=(const ClipboardLock&) = delete;

private:
    HANDLE mutex_;
};

// Another program (a clipboard manager) may hold the clipboard for a
// moment: the tests' own reads and writes ask again for two seconds.
inline bool openClipboardPatiently(HWND owner) {
    for (int attempt = 0; attempt < 80; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(25);
    }
    return false;
}
