// The yardstick of the end-to-end benchmark: a lister plug-in that answers
// the host's calls the way Mirel does - a child window painted with a
// 256 x 192 frame stretched into it, a thumbnail bitmap with a frame
// stretched into it - but decodes nothing. The frame is blank. A thumbnail
// reads the whole file, as Mirel does, when the host's 8192 bytes may not be
// all of it.
#include <windows.h>

namespace {

const wchar_t ClassName[] = L"Empty_lister_class";
HINSTANCE moduleInstance;
ATOM windowClass;

struct BlankFrame {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

BlankFrame createFrame(HDC compatibleWith) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 256, -192, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    BlankFrame frame;
    frame.dc = CreateCompatibleDC(compatibleWith);
    frame.bitmap = CreateDIBSection(compatibleWith, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    frame.previous = SelectObject(frame.dc, frame.bitmap);
    return frame;
}

void releaseFrame(const BlankFrame& frame) {
    SelectObject(frame.dc, frame.previous);
    DeleteObject(frame.bitmap);
    DeleteDC(frame.dc);
}

// Fitted and centred, with the four border bands, smoothed only when
// shrinking: as Mirel paints with its default settings.
void paintFrame(HDC target, int width, int height, const BlankFrame& frame) {
    int pictureWidth = width, pictureHeight = width * 3 / 4;
    if (pictureHeight > height) pictureHeight = height, pictureWidth = height * 4 / 3;
    const int left = (width - pictureWidth) / 2, top = (height - pictureHeight) / 2;
    SetStretchBltMode(target, pictureWidth < 256 ? HALFTONE : COLORONCOLOR);
    SetBrushOrgEx(target, 0, 0, nullptr);
    StretchBlt(target, left, top, pictureWidth, pictureHeight, frame.dc, 0, 0, 256, 192, SRCCOPY);
    HBRUSH brush = CreateSolidBrush(0);
    const RECT bands[4] = {{0, 0, width, top}, {0, top + pictureHeight, width, height},
                           {0, top, left, top + pictureHeight}, {left + pictureWidth, top, width, top + pictureHeight}};
    for (const RECT& band : bands) FillRect(target, &band, brush);
    DeleteObject(brush);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    const BlankFrame frame = createFrame(dc);
    paintFrame(dc, client.right, client.bottom, frame);
    releaseFrame(frame);
    EndPaint(window, &paint);
    return 0;
}

void readWholeFile(const wchar_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const DWORD size = GetFileSize(file, nullptr);
    void* bytes = HeapAlloc(GetProcessHeap(), 0, size);
    DWORD read = 0;
    if (bytes) ReadFile(file, bytes, size, &read, nullptr);
    HeapFree(GetProcessHeap(), 0, bytes);
    CloseHandle(file);
}

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        moduleInstance = instance;
        WNDCLASSW windowClassInfo{};
        windowClassInfo.lpfnWndProc = windowProc;
        windowClassInfo.hInstance = instance;
        windowClassInfo.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
        windowClassInfo.lpszClassName = ClassName;
        windowClass = RegisterClassW(&windowClassInfo);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterClassW(ClassName, moduleInstance);
    }
    return TRUE;
}

__declspec(dllexport) HWND __stdcall ListLoadW(HWND parent, wchar_t*, int) {
    return CreateWindowExW(0, ClassName, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, parent, nullptr, moduleInstance,
                           nullptr);
}

__declspec(dllexport) HBITMAP __stdcall ListGetPreviewBitmapW(wchar_t* path, int width, int height, char*,
                                                             int hostBytes) {
    if (hostBytes >= 8192) readWholeFile(path);
    if (width > 256) width = 256;
    if (height > 192) height = 192;
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const BlankFrame frame = createFrame(memory);
    paintFrame(memory, width, height, frame);
    releaseFrame(frame);
    SelectObject(memory, previous);
    DeleteDC(memory);
    ReleaseDC(desktop, screen);
    return bitmap;
}

}  // extern "C"
