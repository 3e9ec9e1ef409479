/*
 * Holds the parts of the Lister tests that work through window messages and callbacks. Menus and
 * dialogs block the calling thread in their own message loop, so thread timers fire inside that
 * loop and operate them from there. Thread-local variables carry the request to the timer callback
 * and the findings back. The resource counters at the end are meant to be read before and after a
 * run and then compared.
 */
#include "lister_fixture.h"

#include "resource_counts.h"

namespace {

// Answers the next popup menu of this thread: records it, then picks the
// item at `choose` (1-based) with the keyboard, or dismisses it (0).
thread_local SeenMenu* seenMenu;
thread_local int menuChoice;

void CALLBACK answerMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    // Until the menu is visible the timer is left running, so the callback simply tries again at
    // the next tick.
    if (!popup || !IsWindowVisible(popup)) return;
    KillTimer(nullptr, timer);
    auto menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU_, 0, 0));
    seenMenu->shown = true;
    seenMenu->handle = menu;
    GetWindowRect(popup, &seenMenu->rect);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        wchar_t text[64] = {};
        GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
        seenMenu->items.push_back(text);
        seenMenu->checks.push_back(GetMenuState(menu, i, MF_BYPOSITION) & MF_CHECKED);
        seenMenu->greyed.push_back(GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED);
    }
    if (menuChoice == 0) {
        EndMenu();
        return;
    }
    // The first Down highlights the first item, so 3 for `choose` means three Downs and then
    // Return.
    for (int i = 0; i < menuChoice; ++i) PostMessageW(popup, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(popup, WM_KEYDOWN, VK_RETURN, 0);
}

}  // namespace

SeenMenu contextMenu(HWND viewer, int choose, LPARAM where) {
    SeenMenu seen;
    seenMenu = &seen;
    menuChoice = choose;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, answerMenu);
    SendMessageW(viewer, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer), where);
    // answerMenu has already killed the timer if a menu came up. This call covers the case where
    // none did, in which a later tick would otherwise write through a null seenMenu.
    KillTimer(nullptr, timer);
    seenMenu = nullptr;
    return seen;
}

LRESULT CALLBACK listerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND) {
        SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(wParam));  // the last fit command
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

thread_local std::function<void(HWND)>* dialogScript;

void CALLBACK answerDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND dialog = FindWindowW(L"#32770", L"Plugin options");
    if (!dialog || !dialogScript) return;
    KillTimer(nullptr, timer);
    std::function<void(HWND)>* script = dialogScript;
    // Cleared before the script runs, so that a tick arriving while the script handles messages
    // cannot start it a second time.
    dialogScript = nullptr;
    (*script)(dialog);
}

static BOOL CALLBACK countWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

Resources resourcesNow(HWND lister) {
    Resources r{liveGdiObjects(), liveKernelHandles(), 0, liveProcessHeapBytes()};
    // Both enumerations add to the same counter, which starts at 0 in the initialiser above.
    EnumThreadWindows(GetCurrentThreadId(), countWindow, reinterpret_cast<LPARAM>(&r.windows));
    EnumChildWindows(lister, countWindow, reinterpret_cast<LPARAM>(&r.windows));
    return r;
}

void expectNothingLeft(const Resources& before, const Resources& after) {
    EXPECT_EQ(after.gdi, before.gdi);
    EXPECT_EQ(after.handles, before.handles);
    EXPECT_EQ(after.windows, before.windows);
    // Only growth of the heap counts, and up to 48 KB of it is tolerated; the other three counts
    // must match exactly.
    EXPECT_LT(after.heapBytes, before.heapBytes + HeapSlack) << "process heap grew by "
                                                              << after.heapBytes - before.heapBytes;
}
