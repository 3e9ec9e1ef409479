// Mirel through its exports under Wine, beside an empty plug-in module that
// answers the same host calls without reading or decoding anything: what
// Mirel adds to the host's own cost of a viewer and of a thumbnail.
//  - open: ListLoadW, MoveWindow over the Lister's client area and focus, as
//    hosts do, the first WM_PAINT (UpdateWindow), DestroyWindow;
//  - thumbnail: ListGetPreviewBitmapW with the host's first 8192 bytes (for
//    the tape, whose screen lies past them, both modules read the file).
// Run under Wine by tools/bench.sh.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "container_files.h"
#include "median_time.h"

namespace {

using ListLoadWFn = HWND(__stdcall*)(HWND, wchar_t*, int);
using PreviewFn = HBITMAP(__stdcall*)(wchar_t*, int, int, char*, int);

// Passed together as 2 | 64 = 66 in the flags argument of ListLoadW.
constexpr int lcp_fittowindow = 2, lcp_center = 64;
constexpr int Calls = 100;

// The initialisers in wmain set the name alone, which leaves both pointers null until load() fills
// them.
struct Plugin {
    const wchar_t* name;
    ListLoadWFn listLoad;
    PreviewFn preview;
};

// The path is cut just after its last backslash: "C:\b\x.exe" has n = 10, and the loop stops at n
// = 5, leaving "C:\b\". If the module name cannot be had, n is 0 and the bare name is returned.
std::wstring besideThisProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\') --n;
    return std::wstring(path, n) + name;
}

// Succeeds only when both exports are found. The module is never freed, so the stored pointers
// stay valid until the process ends.
bool load(Plugin& plugin) {
    HMODULE module = LoadLibraryW(besideThisProgram(plugin.name).c_str());
    if (!module) return false;
    plugin.listLoad = reinterpret_cast<ListLoadWFn>(reinterpret_cast<void*>(GetProcAddress(module, "ListLoadW")));
    plugin.preview =
        reinterpret_cast<PreviewFn>(reinterpret_cast<void*>(GetProcAddress(module, "ListGetPreviewBitmapW")));
    return plugin.listLoad && plugin.preview;
}

// Empties this thread's queue without waiting for new messages.
void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
}

// The fixed seed gives the same bytes on every run, so timings compare like with like. The top
// byte of the state is used because the low bits of such a generator repeat after short periods.
std::vector<char> sampleFile(size_t size) {
    std::vector<char> bytes(size);
    unsigned seed = 7;
    for (char& b : bytes) b = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    return bytes;
}

std::vector<char> chars(const Bytes& bytes) { return std::vector<char>(bytes.begin(), bytes.end()); }

// A 48K machine's RAM: the screen, then code among runs of zeros.
Bytes ram48() {
    const std::vector<char> random = sampleFile(49152);
    Bytes ram(49152, 0);
    // From 6912 on, one 256-byte block in three is kept: block 27 (6912 to 7167) holds data, since
    // 27 % 3 is 0, and blocks 28 and 29 stay zero.
    for (size_t i = 0; i < ram.size(); ++i)
        if (i < 6912 || (i / 256) % 3 == 0) ram[i] = static_cast<uint8_t>(random[i]);
    return ram;
}

std::vector<char> z80Sample() {
    const Bytes ram = ram48();
    Bytes file = z80Header(0x8000, (2 << 1) | 0x20);
    const Bytes packed = compressRle(ram);
    file.insert(file.end(), packed.begin(), packed.end());
    // The end marker of a compressed version 1 body.
    file.insert(file.end(), {0x00, 0xED, 0xED, 0x00});
    return chars(file);
}

std::vector<char> szxSample() {
    const Bytes ram = ram48();
    std::vector<Bytes> ramps;
    // Pages 5, 2 and 0 are what a 48K machine sees from 0x4000 up, so they take the three 16K
    // slices of ram in that order.
    for (const auto& [page, start] : {std::pair<uint8_t, size_t>{5, 0}, {2, 0x4000}, {0, 0x8000}})
        ramps.push_back(szxRamp(page, Bytes(ram.begin() + start, ram.begin() + start + 0x4000), true));
    return chars(szxFile(2, ramps));
}

// A program of 40 KB, then the loading screen.
std::vector<char> tzxSample() {
    const Bytes ram = ram48();
    Bytes file = tzxHeader();
    // The slice starts past the 6912 screen bytes, so the screen occurs once in the tape, and its
    // 40000 bytes end within the 49152 of ram.
    appendStandardBlock(file, flagged(Bytes(ram.begin() + 8192, ram.begin() + 48192)));
    appendStandardBlock(file, flagged(Bytes(ram.begin(), ram.begin() + 6912)));
    return chars(file);
}

// The handle is closed before the path is returned, because it was opened without sharing and the
// plug-ins must open the file themselves. The caller deletes it.
std::wstring writeSample(const wchar_t* name, const std::vector<char>& bytes) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    const std::wstring path = std::wstring(folder) + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// Set by any open of either module, warm-up included, and never cleared; wmain turns it into the
// exit code.
bool unpainted = false;

// The first call of a kind also pays for Wine's own first-time work: it is
// made before the timing.
template <class Call>
double warmedMedian(Call call) {
    call();
    return medianMicroseconds(Calls, call, pumpMessages);
}

// The path is taken by value because ListLoadW wants a writable string.
double openPaintClose(const Plugin& plugin, HWND lister, std::wstring path) {
    return warmedMedian([&] {
        HWND viewer = plugin.listLoad(lister, path.data(), lcp_fittowindow | lcp_center);
        RECT client;
        GetClientRect(lister, &client);
        // The empty plug-in creates its window 0 by 0, so without this there would be nothing to
        // paint.
        MoveWindow(viewer, 0, 0, client.right, client.bottom, TRUE);
        SetFocus(viewer);
        // Sends WM_PAINT straight to the window procedure, which puts the painting inside the
        // timed call.
        UpdateWindow(viewer);
        // A region still invalid here means that the paint did not happen or did not validate the
        // window.
        if (GetUpdateRect(viewer, nullptr, FALSE)) unpainted = true;
        DestroyWindow(viewer);
    });
}

double thumbnail(const Plugin& plugin, std::wstring path, std::vector<char> hostBuffer) {
    return warmedMedian([&] {
        // Deleting each bitmap keeps GDI objects from piling up over the calls; its cost is part
        // of both modules' times.
        DeleteObject(plugin.preview(path.data(), 96, 96, hostBuffer.data(), int(hostBuffer.size())));
    });
}

}  // namespace

int wmain() {
    Plugin mirel{MIREL_MODULE_NAME}, empty{EMPTY_MODULE_NAME};
    if (!load(mirel) || !load(empty)) {
        std::fprintf(stderr, "end_to_end_bench: cannot load the modules beside this program\n");
        return 1;
    }
    WNDCLASSW listerClass{};
    listerClass.lpfnWndProc = DefWindowProcW;
    listerClass.hInstance = GetModuleHandleW(nullptr);
    listerClass.lpszClassName = L"BenchLister";
    RegisterClassW(&listerClass);
    // The parent has to be visible, or its child viewers would get no WM_PAINT.
    HWND lister = CreateWindowExW(0, L"BenchLister", L"bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                  0, 800, 600, nullptr, nullptr, listerClass.hInstance, nullptr);
    // Handles the messages left from creating the window before any timing starts.
    pumpMessages();
    const struct {
        const wchar_t* name;
        std::vector<char> bytes;
    } samples[] = {{L"bench.scr", sampleFile(6912)}, {L"bench-giga.img", sampleFile(13824)},
                   {L"bench-mc.mc", sampleFile(12288)}, {L"bench.sna", sampleFile(49179)},
                   {L"bench.z80", z80Sample()},         {L"bench.szx", szxSample()},
                   {L"bench.tzx", tzxSample()}};
    std::printf("%-16s %28s %28s\n", "file", "open + first paint (us)", "96x96 thumbnail (us)");
    for (const auto& sample : samples) {
        const std::vector<char>& bytes = sample.bytes;
        const std::wstring path = writeSample(sample.name, bytes);
        // A 6912-byte file is passed whole, a 49179-byte one as its first 8192 bytes. That full
        // length is what makes the empty plug-in read the file too.
        const std::vector<char> hostBuffer(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 8192));
        const double open = openPaintClose(mirel, lister, path), openEmpty = openPaintClose(empty, lister, path);
        const double thumb = thumbnail(mirel, path, hostBuffer), thumbEmpty = thumbnail(empty, path, hostBuffer);
        // The ratio is Mirel's time over the empty plug-in's: 300 against 200 prints 1.50x.
        std::printf("%-16ls %7.0f vs %7.0f (%.2fx) %12.0f vs %5.0f (%.2fx)\n", sample.name, open, openEmpty,
                    open / openEmpty, thumb, thumbEmpty, thumb / thumbEmpty);
        DeleteFileW(path.c_str());
    }
    DestroyWindow(lister);
    if (unpainted) std::fprintf(stderr, "end_to_end_bench: a viewer was left unpainted; the open times are wrong\n");
    return unpainted ? 1 : 0;
}
