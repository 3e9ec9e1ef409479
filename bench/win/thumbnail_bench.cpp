// One thumbnail of a standard screen through the module's export, beside the
// same GDI calls made with no decoding at all: what the plug-in adds to the
// host's own cost of a bitmap. Run under Wine by tools/bench.sh.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using PreviewFn = HBITMAP(__stdcall*)(wchar_t*, int, int, char*, int);

constexpr int Calls = 200;
constexpr int Runs = 5;

// What a thumbnail costs in GDI alone: the target bitmap, a 256 x 192 DIB
// frame, one HALFTONE stretch and the four border fills.
HBITMAP gdiOnly(int width, int height) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 256, 192, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC frameDc = CreateCompatibleDC(memory);
    HBITMAP frame = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previousFrame = SelectObject(frameDc, frame);
    SetStretchBltMode(memory, HALFTONE);
    SetBrushOrgEx(memory, 0, 0, nullptr);
    StretchBlt(memory, 0, height - 1, width, -height, frameDc, 0, 0, 256, 192, SRCCOPY);
    HBRUSH brush = CreateSolidBrush(0);
    RECT empty{0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) FillRect(memory, &empty, brush);
    DeleteObject(brush);
    SelectObject(frameDc, previousFrame);
    DeleteObject(frame);
    DeleteDC(frameDc);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(desktop, screen);
    return bitmap;
}

template <class Call>
double medianMicroseconds(Call call) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    std::vector<double> runs;
    for (int run = 0; run < Runs; ++run) {
        QueryPerformanceCounter(&start);
        for (int i = 0; i < Calls; ++i) DeleteObject(call());
        QueryPerformanceCounter(&end);
        runs.push_back(double(end.QuadPart - start.QuadPart) * 1e6 / double(frequency.QuadPart) / Calls);
    }
    std::sort(runs.begin(), runs.end());
    return runs[Runs / 2];
}

}  // namespace

int wmain() {
    // The module built beside this program.
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\') --n;
    lstrcpynW(path + n, MIREL_MODULE_NAME, MAX_PATH - n);
    HMODULE module = LoadLibraryW(path);
    auto preview = module ? reinterpret_cast<PreviewFn>(reinterpret_cast<void*>(GetProcAddress(module, "ListGetPreviewBitmapW")))
                          : nullptr;
    if (!preview) {
        std::fprintf(stderr, "thumbnail_bench: cannot load %ls\n", path);
        return 1;
    }
    std::vector<char> screen(6912);
    unsigned seed = 7;
    for (char& b : screen) b = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    wchar_t file[] = L"C:\\absent.scr";
    for (int size : {96, 300}) {
        const int width = size < 256 ? size : 256, height = size < 256 ? size * 3 / 4 : 192;
        const double plugin = medianMicroseconds([&] { return preview(file, size, size, screen.data(), 6912); });
        const double gdi = medianMicroseconds([&] { return gdiOnly(width, height); });
        std::printf("thumbnail %dx%d of a standard screen: %.1f us; the same GDI calls alone: %.1f us (%.2fx)\n",
                    width, height, plugin, gdi, plugin / gdi);
    }
    FreeLibrary(module);
    return 0;
}
