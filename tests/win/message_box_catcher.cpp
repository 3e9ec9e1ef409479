/*
 * Answers dialogs during tests from CBT hooks installed on the calling thread. While a
 * MessageBoxCatcher lives, a dialog about to be activated, other than the options dialog, is
 * recorded and confirmed with OK. A plain message box that comes up with neither a catcher nor a
 * BoxesAnsweredByTheTest alive fails the test and is cancelled. runOnCatchingThread() gives a new
 * thread its own catcher, because the hook and the active catcher belong to one thread.
 */
#include "message_box_catcher.h"

namespace {

thread_local MessageBoxCatcher* activeCatcher;

std::wstring windowText(HWND window) {
    wchar_t buffer[2048];
    int n = GetWindowTextW(window, buffer, 2048);
    return std::wstring(buffer, n > 0 ? n : 0);
}

// Message boxes are dialogs; the options dialog is one too, but the tests
// drive it themselves.
bool isMessageBox(HWND window) {
    wchar_t name[16];
    return GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0 &&
           windowText(window) != L"Plugin options";
}

struct ThreadStart {
    void (*body)(void*);
    void* context;
    std::vector<CaughtBox>* boxes;
};

DWORD WINAPI catchingThread(void* parameter) {
    auto* start = static_cast<ThreadStart*>(parameter);
    // Built here, on the new thread, as its hook serves only the thread that creates it.
    MessageBoxCatcher catcher(*start->boxes);
    start->body(start->context);
    return 0;
}

// A message box proper: a dialog with the text control 0xFFFF (the save
// dialog, which some tests answer through a catcher, has none).
bool isPlainMessageBox(HWND window) { return isMessageBox(window) && GetDlgItem(window, 0xFFFF) != nullptr; }

thread_local HHOOK unexpectedBoxHook;
// A count, not a flag, so that guards may nest.
thread_local int answeredByTheTest;

LRESULT CALLBACK unexpectedBoxProc(int code, WPARAM wParam, LPARAM lParam) {
    HWND box = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && !activeCatcher && answeredByTheTest == 0 && isPlainMessageBox(box)) {
        ADD_FAILURE() << "an unexpected message box: \"" << windowText(box)
                      << "\": " << windowText(GetDlgItem(box, 0xFFFF));
        // Posted, not sent, so that the box gets the answer in its own message loop once
        // activation is over.
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    }
    return CallNextHookEx(unexpectedBoxHook, code, wParam, lParam);
}

class UnexpectedBoxes : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override {
        unexpectedBoxHook = SetWindowsHookExW(WH_CBT, unexpectedBoxProc, nullptr, GetCurrentThreadId());
    }
    void OnTestEnd(const testing::TestInfo&) override {
        UnhookWindowsHookEx(unexpectedBoxHook);
        unexpectedBoxHook = nullptr;
    }
};

}  // namespace

// The listener list takes ownership of the new object.
void failOnUnexpectedBoxes(testing::TestEventListeners& listeners) { listeners.Append(new UnexpectedBoxes); }

BoxesAnsweredByTheTest::BoxesAnsweredByTheTest() { ++answeredByTheTest; }
BoxesAnsweredByTheTest::~BoxesAnsweredByTheTest() { --answeredByTheTest; }

MessageBoxCatcher::MessageBoxCatcher(std::vector<CaughtBox>& caught)
    : hook_(SetWindowsHookExW(WH_CBT, hookProc, nullptr, GetCurrentThreadId())),
      previous_(activeCatcher),
      caught_(caught) {
    activeCatcher = this;
}

MessageBoxCatcher::~MessageBoxCatcher() {
    UnhookWindowsHookEx(hook_);
    activeCatcher = previous_;
}

LRESULT CALLBACK MessageBoxCatcher::hookProc(int code, WPARAM wParam, LPARAM lParam) {
    // A hook procedure gets no context pointer, so the object is found through the thread's
    // activeCatcher.
    MessageBoxCatcher* self = activeCatcher;
    HWND box = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_ACTIVATE && self && isMessageBox(box)) {
        // 0xFFFF is the id of a message box's text control.
        self->caught_.push_back({windowText(box), windowText(GetDlgItem(box, 0xFFFF)), GetWindow(box, GW_OWNER)});
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(self ? self->hook_ : nullptr, code, wParam, lParam);
}

ThreadOutcome runOnCatchingThread(void (*body)(void*), void* context) {
    ThreadOutcome outcome{};
    ThreadStart start{body, context, &outcome.boxes};
    HANDLE thread = CreateThread(nullptr, 0, catchingThread, &start, 0, nullptr);
    // This wait pumps no messages, so body must not send any to a window of the calling thread, or
    // both threads would hang.
    WaitForSingleObject(thread, INFINITE);
    GetExitCodeThread(thread, &outcome.exitCode);
    CloseHandle(thread);
    return outcome;
}

std::wstring systemText(DWORD code) {
    wchar_t* text = nullptr;
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
                             nullptr, code, 0x400, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // On failure n is 0 and text stays null, which gives an empty string.
    std::wstring result(text ? text : L"", n);
    if (text) LocalFree(text);
    return result;
}

std::wstring widen(const char* text) {
    // The cast through unsigned char keeps 0xE9 at 0x00E9; a signed char would widen to 0xFFE9.
    std::wstring out;
    while (*text) out += static_cast<wchar_t>(static_cast<unsigned char>(*text++));
    return out;
}
