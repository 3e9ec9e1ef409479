// Dialogs, menus and message boxes run a message loop of their own, in which
// a host may destroy the viewer (quick view moving on, the file deleted, the
// Lister closed from elsewhere). The viewer's record is freed then, and
// nothing may use it once the modal call returns.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/guarded_heap.h"
#include "lister_fixture.h"
#include "message_box_catcher.h"
#include "screen_builder.h"
#include "view/viewer_state.h"

namespace {

std::wstring windowClass(HWND window) {
    wchar_t name[32] = {};
    GetClassNameW(window, name, 32);
    return name;
}

std::wstring title(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

bool isMenu(HWND w) { return windowClass(w) == L"#32768"; }
bool isDialogTitled(HWND w, const wchar_t* text) { return windowClass(w) == L"#32770" && title(w) == text; }
bool isSaveDialog(HWND w) { return isDialogTitled(w, L"Save As"); }
bool isMessageBox(HWND w) { return isDialogTitled(w, L"Mirel plugin"); }
bool isOptionsDialog(HWND w) { return isDialogTitled(w, L"Plugin options"); }

void choose(HWND menu, int item) {
    for (int i = 0; i < item; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 0);
    PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 0);
}

// What the user and the host do, in turn, each once its window is up. Any
// modal window after the last step is unexpected: it is counted and closed.
struct Step {
    bool (*seen)(HWND);
    std::function<void(HWND)> act;
};

struct Script {
    std::vector<Step> steps;
    size_t next = 0;
    int unexpected = 0;
};
thread_local Script* script;

BOOL CALLBACK visitWindow(HWND window, LPARAM) {
    if (!IsWindowVisible(window)) return TRUE;
    if (script->next < script->steps.size()) {
        const Step& step = script->steps[script->next];
        if (!step.seen(window)) return TRUE;
        ++script->next;
        step.act(window);
        return FALSE;
    }
    if (isMenu(window)) {
        ++script->unexpected;
        EndMenu();
    } else if (windowClass(window) == L"#32770") {
        ++script->unexpected;
        PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    }
    return TRUE;
}

void CALLBACK runScript(HWND, UINT, UINT_PTR, DWORD) {
    if (script) EnumThreadWindows(GetCurrentThreadId(), visitWindow, 0);
}

class ModalCalls : public Lister {
protected:
    // The host's next work takes the freed record's memory for itself. Its
    // bytes then read as a record with a ready frame and wild pointers, so
    // that any later use of the old record ends the process.
    void takeFreedRecord() {
        const size_t bytes = sizeof(ViewerState) + GuardedHeaderBytes + GuardedTrailerBytes;
        auto* block = static_cast<uint8_t*>(HeapAlloc(GetProcessHeap(), 0, bytes));
        std::memset(block, 0x41, bytes);
        reinterpret_cast<ViewerState*>(block + GuardedHeaderBytes)->frameState = frameReady;
        freedRecordTaken_ = block;
    }

    // The host destroys the viewer while `modal` is up; then the user closes
    // it with `command`.
    Step destroyDuring(bool (*seen)(HWND), WPARAM command) {
        return {seen, [this, command](HWND modal) {
                    DestroyWindow(viewer_);
                    takeFreedRecord();
                    PostMessageW(modal, WM_COMMAND, command, 0);
                }};
    }

    // Opens a screen file written at `path`, paints it, then runs `start`
    // with the script answering what comes up.
    void run(const std::wstring& path, std::vector<Step> steps, const std::function<void()>& start) {
        writeBytes(path, steady(randomBytes(6912, 140)));
        std::wstring name = path;
        viewer_ = listLoad_(lister_, name.data(), 0);
        ASSERT_NE(viewer_, nullptr);
        MoveWindow(viewer_, 0, 0, 300, 200, FALSE);
        UpdateWindow(viewer_);
        Script s{std::move(steps)};
        script = &s;
        const UINT_PTR timer = SetTimer(nullptr, 0, 20, runScript);
        {
            BoxesAnsweredByTheTest answered;  // by the script
            start();
        }
        KillTimer(nullptr, timer);
        script = nullptr;
        DeleteFileW(path.c_str());
        EXPECT_EQ(s.next, s.steps.size()) << "a step's window never came up";
        EXPECT_EQ(s.unexpected, 0) << "a dialog or menu came up after the viewer was gone";
        EXPECT_FALSE(IsWindow(viewer_));
        EXPECT_TRUE(IsWindow(lister_)) << "the Lister is the host's to close";
        HeapFree(GetProcessHeap(), 0, freedRecordTaken_);
        freedRecordTaken_ = nullptr;
    }

    void sendKey(WPARAM key) { SendMessageW(viewer_, WM_CHAR, key, 0); }
    void rightClick() { SendMessageW(viewer_, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(viewer_), MAKELPARAM(40, 40)); }

    HWND viewer_ = nullptr;
    void* freedRecordTaken_ = nullptr;
};

TEST_F(ModalCalls, TheSaveDialogFromTheKeyCancelledOrConfirmed) {
    for (WPARAM command : {IDCANCEL, IDOK}) {
        run(temp_.path(L"shown.scr"), {destroyDuring(isSaveDialog, command)}, [&] { sendKey('b'); });
        EXPECT_FALSE(fileExists(temp_.path(L"shown.bmp"))) << "nothing is saved for a viewer that is gone";
    }
}

// /tmp/mirel-full (made by tools/setup.sh) holds the file but not its BMP:
// the save fails and says so in a box.
TEST_F(ModalCalls, TheBoxOfAFailedSave) {
    ASSERT_TRUE(fileExists(L"Z:\\tmp\\mirel-full")) << "run tools/setup.sh to make the full disk";
    run(L"Z:\\tmp\\mirel-full\\shown.scr", {{isSaveDialog, [](HWND d) { PostMessageW(d, WM_COMMAND, IDOK, 0); }},
                                             destroyDuring(isMessageBox, IDOK)},
        [&] { sendKey('b'); });
}

TEST_F(ModalCalls, TheMenuAndTheDialogsItOpens) {
    const Step chooseSaveBmp{isMenu, [](HWND menu) { choose(menu, 6); }};
    const Step chooseConfig{isMenu, [](HWND menu) { choose(menu, 7); }};
    run(temp_.path(L"shown.scr"), {chooseSaveBmp, destroyDuring(isSaveDialog, IDOK)}, [&] { rightClick(); });
    EXPECT_FALSE(fileExists(temp_.path(L"shown.bmp")));
    run(temp_.path(L"shown.scr"), {chooseConfig, destroyDuring(isOptionsDialog, IDOK)}, [&] { rightClick(); });
    // The menu itself: the host destroys the viewer, then the user picks an item.
    run(temp_.path(L"shown.scr"),
        {{isMenu,
          [this](HWND menu) {
              DestroyWindow(viewer_);
              takeFreedRecord();
              choose(menu, 6);
          }}},
        [&] { rightClick(); });
}

// The box that tells of a failed paint (here a frame marked as one that failed).
TEST_F(ModalCalls, TheBoxOfAFailedPaint) {
    run(temp_.path(L"shown.scr"), {destroyDuring(isMessageBox, IDOK)}, [&] {
        reinterpret_cast<ViewerState*>(GetWindowLongPtrW(viewer_, GWLP_USERDATA))->frameState = frameUnavailable;
        InvalidateRect(viewer_, nullptr, FALSE);
        UpdateWindow(viewer_);
    });
}

}  // namespace
