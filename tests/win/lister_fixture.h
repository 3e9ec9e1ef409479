#pragma once
// The plug-in end to end, through its exports only, in a window that stands
// in for the Lister: each test loads its own copy of the module from a
// folder of its own, so that its "Mirel.cfg" is the test's.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "screen_builder.h"
#include "plugin_module.h"
#include "temp_folder.h"

using ListLoadWFn = HWND(__stdcall*)(HWND, wchar_t*, int);
using ListLoadFn = HWND(__stdcall*)(HWND, char*, int);
using ListSendCommandFn = int(__stdcall*)(HWND, int, int);
using PreviewFn = HBITMAP(__stdcall*)(wchar_t*, int, int, char*, int);

constexpr int lcp_fittowindow = 2, lcp_fitlargeronly = 0x20, lc_newparams = 2;
constexpr UINT MN_GETHMENU_ = 0x01E1;

// A key press as the host's message loop delivers it: the answer is 1 for
// the viewer's own keys.
inline LRESULT pressKey(HWND viewer, WPARAM key, bool shift = false, bool control = false, bool capsLock = false) {
    BYTE keys[256] = {};
    if (shift) keys[VK_SHIFT] = keys[VK_LSHIFT] = 0x80;
    if (control) keys[VK_CONTROL] = keys[VK_LCONTROL] = 0x80;
    if (capsLock) keys[VK_CAPITAL] = 0x01;  // toggled on
    SetKeyboardState(keys);
    const LPARAM scan = LPARAM(MapVirtualKeyW(UINT(key), MAPVK_VK_TO_VSC)) << 16 | 1;
    const LRESULT handled = SendMessageW(viewer, WM_KEYDOWN, key, scan);
    std::memset(keys, 0, sizeof keys);
    SetKeyboardState(keys);
    return handled;
}

struct SeenMenu {
    bool shown = false;
    HMENU handle = nullptr;
    RECT rect{};
    std::vector<std::wstring> items;
    std::vector<bool> checks;  // by position
    std::vector<bool> greyed;
};

// Opens the viewer's context menu as a right click (or the menu key) would,
// and picks the item at `choose` (1-based) with the keyboard, or dismisses
// it (0), once it has recorded it.
SeenMenu contextMenu(HWND viewer, int choose, LPARAM where);

LRESULT CALLBACK listerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The options dialog, once it comes up on this thread, is handed to the
// script, which must close it: set the script, then run answerDialog from a
// thread timer.
extern thread_local std::function<void(HWND)>* dialogScript;
void CALLBACK answerDialog(HWND, UINT, UINT_PTR timer, DWORD);

class Lister : public testing::Test {
protected:
    void SetUp() override {
        writeConfig("[mirel]\r\nzoom=4\r\nborder=-17\r\nflashrate=320\r\n");
        const std::wstring module = temp_.path(MIREL_MODULE_NAME);
        ASSERT_TRUE(CopyFileW(moduleBesideProgram(MIREL_MODULE_NAME).c_str(), module.c_str(), FALSE));
        module_ = LoadLibraryW(module.c_str());
        ASSERT_NE(module_, nullptr);
        listLoad_ = get<ListLoadWFn>("ListLoadW");
        sendCommand_ = get<ListSendCommandFn>("ListSendCommand");
        WNDCLASSW listerClass{};
        listerClass.lpfnWndProc = listerProc;
        listerClass.hInstance = GetModuleHandleW(nullptr);
        listerClass.lpszClassName = L"MirelTestLister";
        RegisterClassW(&listerClass);
        lister_ = CreateWindowExW(0, L"MirelTestLister", L"Lister", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override {
        if (IsWindow(lister_)) DestroyWindow(lister_);
        if (module_) FreeLibrary(module_);
    }

    template <class Fn>
    Fn get(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    void writeConfig(const std::string& text) {
        writeBytes(temp_.path(L"Mirel.cfg"), std::vector<uint8_t>(text.begin(), text.end()));
    }
    // The module reads its settings at load.
    void reloadWithConfig(const std::string& text) {
        FreeLibrary(module_);
        writeConfig(text);
        module_ = LoadLibraryW(temp_.path(MIREL_MODULE_NAME).c_str());
        ASSERT_NE(module_, nullptr);
        listLoad_ = get<ListLoadWFn>("ListLoadW");
        sendCommand_ = get<ListSendCommandFn>("ListSendCommand");
    }
    std::wstring configValue(const wchar_t* key) {
        wchar_t value[64];
        GetPrivateProfileStringW(L"mirel", key, L"<none>", value, 64, temp_.path(L"Mirel.cfg").c_str());
        return value;
    }

    // ListLoadW on `bytes` written to a file of that name; the viewer sized
    // like the host does it, not yet painted.
    HWND open(const std::vector<uint8_t>& bytes, int flags = 0, int width = 300, int height = 200,
              const wchar_t* name = L"screen.bin") {
        const std::wstring path = temp_.path(name);
        writeBytes(path, bytes);
        std::wstring writable = path;
        HWND viewer = listLoad_(lister_, writable.data(), flags);
        if (viewer) MoveWindow(viewer, 0, 0, width, height, FALSE);
        return viewer;
    }

    // What the viewer shows: painted now, then read back from its window.
    static BitmapPixels painted(HWND viewer) {
        UpdateWindow(viewer);
        RECT client;
        GetClientRect(viewer, &client);
        Canvas canvas(client.right, client.bottom, 0);
        HDC dc = GetDC(viewer);
        BitBlt(canvas.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
        ReleaseDC(viewer, dc);
        BitmapPixels pixels;
        pixels.width = client.right;
        pixels.height = client.bottom;
        for (int y = 0; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) pixels.pixels.push_back(canvas.pixel(x, y));
        return pixels;
    }

    static void pump(DWORD milliseconds) {
        const DWORD start = GetTickCount();
        MSG message;
        do {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
            Sleep(5);
        } while (GetTickCount() - start < milliseconds);
    }

    TempFolder temp_;
    HMODULE module_ = nullptr;
    ListLoadWFn listLoad_ = nullptr;
    ListSendCommandFn sendCommand_ = nullptr;
    HWND lister_ = nullptr;
};
// The picture at (left, top) scaled by `factor`, and (with `border`) the
// border colour everywhere else.
inline void expectShown(const BitmapPixels& got, const std::vector<uint32_t>& picture, int left, int top, int factor,
                 const uint32_t* border, const char* what) {
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x) {
            const int px = (x - left) / factor, py = (y - top) / factor;
            const bool inside = x >= left && y >= top && px < 256 && py < 192;
            if (inside) {
                ASSERT_EQ(got.at(x, y), picture[py * 256 + px]) << what << " at " << x << "," << y;
            } else if (border) {
                ASSERT_EQ(got.at(x, y), *border) << what << " border at " << x << "," << y;
            }
        }
}

// Counts what a viewer could leave behind: GDI objects, kernel handles and
// the windows of this thread.
struct Resources {
    size_t gdi;
    size_t handles;
    int windows;
    size_t heapBytes;
    bool operator==(const Resources& o) const { return gdi == o.gdi && handles == o.handles && windows == o.windows; }
};

// USER objects: a viewer makes windows only (its menus are made once, at
// load), counted among this thread's windows and the Lister's children.
Resources resourcesNow(HWND lister);

// 10 000 cycles reach the process's 10 000 GDI objects should one leak a
// cycle. The 32-bit build, emulated, runs 1000: the GDI objects, handles and
// windows are counted exactly, so one leaked a cycle shows at once, and the
// heap's slack below lets no leak of 49 bytes a cycle or more pass (a
// record is kilobytes); what leaks in smaller steps leaks in both builds.
constexpr int SoakCycles = sizeof(void*) == 8 ? 10000 : 1000;
// Wine moves the process heap a little on its own; a leaked record or frame a
// cycle would be megabytes, and even 8 bytes a cycle 80 KB.
constexpr size_t HeapSlack = 48 * 1024;

void expectNothingLeft(const Resources& before, const Resources& after);
