// Long runs through the exports that must leave nothing behind: thousands
// of viewers, and thumbnails made on a second thread meanwhile.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "clipboard_lock.h"
#include "lister_fixture.h"
#include "screen_builder.h"

namespace {

// One file of each kind the soaks go through, in turn.
std::vector<std::wstring> soakFiles(const TempFolder& temp) {
    std::vector<uint8_t> snapshot = randomBytes(49179, 95);
    snapshot[26] = 3;
    const struct {
        const wchar_t* name;
        std::vector<uint8_t> bytes;
    } files[] = {{L"soak.scr", randomBytes(6912, 91)},
                 {L"soak.img", randomBytes(13824, 92)},
                 {L"soak.mlt", randomBytes(12288, 93)},
                 {L"soak.sna", snapshot}};
    std::vector<std::wstring> paths;
    for (const auto& file : files) {
        paths.push_back(temp.path(file.name));
        writeBytes(paths.back(), file.bytes);
    }
    return paths;
}

// Open, size (smaller than the picture), first paint, invert and smoothing
// (each a new frame), a move by key and by drag, a copy when asked, close.
// Copies are every tenth cycle: under Wine each one is a round trip to the X
// clipboard, slow on a busy machine, and a leak a copy still shows exactly.
void viewerCycle(ListLoadWFn listLoad, ListSendCommandFn sendCommand, HWND lister, std::wstring path,
                 bool copy = true) {
    HWND viewer = listLoad(lister, path.data(), 0);
    MoveWindow(viewer, 0, 0, 200, 150, FALSE);
    UpdateWindow(viewer);
    SendMessageW(viewer, WM_CHAR, 'i', 0);
    SendMessageW(viewer, WM_CHAR, 'u', 0);
    SendMessageW(viewer, WM_KEYDOWN, VK_END, 0);
    SendMessageW(viewer, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    SendMessageW(viewer, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(20, 15));
    SendMessageW(viewer, WM_LBUTTONUP, 0, MAKELPARAM(20, 15));
    if (copy) {
        ClipboardLock turn;
        sendCommand(viewer, 1 /* lc_copy */, 0);
    }
    UpdateWindow(viewer);
    DestroyWindow(viewer);
}

TEST_F(Lister, SoakOfViewersLeavesNothingBehind) {
    const std::vector<std::wstring> files = soakFiles(temp_);
    for (const std::wstring& file : files) viewerCycle(listLoad_, sendCommand_, lister_, file);  // anything made once
    pump(0);
    const Resources before = resourcesNow(lister_);
    for (int i = 0; i < SoakCycles; ++i) {
        viewerCycle(listLoad_, sendCommand_, lister_, files[i % files.size()], i % 10 == 0);
        if (i % 100 == 0) pump(0);
    }
    pump(0);
    expectNothingLeft(before, resourcesNow(lister_));
}

struct ThumbnailWork {
    PreviewFn preview;
    std::vector<std::wstring> files;
    std::vector<std::vector<uint8_t>> hostBuffers;  // what a host reads first: at most 8192 bytes
    volatile LONG done;
    LONG failures;
};

DWORD WINAPI makeThumbnails(void* context) {
    auto& work = *static_cast<ThumbnailWork*>(context);
    for (int i = 0; i < SoakCycles; ++i) {
        const size_t k = i % work.files.size();
        std::wstring path = work.files[k];
        HBITMAP bitmap = work.preview(path.data(), 96, 96, reinterpret_cast<char*>(work.hostBuffers[k].data()),
                                      int(work.hostBuffers[k].size()));
        if (bitmap) DeleteObject(bitmap);
        else InterlockedIncrement(&work.failures);
    }
    InterlockedExchange(&work.done, 1);
    return 0;
}

// The host asks for thumbnails on a thread of its own while the user opens
// and closes viewers on the window thread.
TEST_F(Lister, SoakOfThumbnailsBesideViewersLeavesNothingBehind) {
    ThumbnailWork work{get<PreviewFn>("ListGetPreviewBitmapW"), soakFiles(temp_), {}, 0, 0};
    ASSERT_NE(work.preview, nullptr);
    for (const std::wstring& file : work.files) {
        std::vector<uint8_t> bytes = readBytes(file);
        bytes.resize(std::min<size_t>(bytes.size(), 8192));
        work.hostBuffers.push_back(bytes);
        viewerCycle(listLoad_, sendCommand_, lister_, file);
        DeleteObject(work.preview(std::wstring(file).data(), 96, 96, nullptr, 0));
    }
    pump(0);
    const Resources before = resourcesNow(lister_);
    HANDLE worker = CreateThread(nullptr, 0, makeThumbnails, &work, 0, nullptr);
    ASSERT_NE(worker, nullptr);
    int viewers = 0;
    while (!work.done) {
        viewerCycle(listLoad_, sendCommand_, lister_, work.files[viewers % work.files.size()], viewers % 10 == 0);
        ++viewers;
        pump(0);
    }
    WaitForSingleObject(worker, INFINITE);
    CloseHandle(worker);
    EXPECT_EQ(work.failures, 0);
    EXPECT_GT(viewers, 0);
    expectNothingLeft(before, resourcesNow(lister_));
}

}  // namespace
