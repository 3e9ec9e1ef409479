// A Lister host for trying the plug-in: a resizable top-level window that
// loads the module and drives it the way the file manager's Lister does.
//   mirel_host.exe [--asks-keys] [--press KEY,...] [--screenshot OUT.bmp]
//                  [--thumbnails OUT.bmp] FILE
// With --screenshot the window is captured once painted and the host exits;
// --thumbnails asks for a thumbnail of every file in FILE's folder on a
// worker thread and writes them side by side. --press types the virtual keys
// (hexadecimal) into the plug-in window first.
//
// Keys: by default every key the plug-in window gets goes on to the Lister
// afterwards, as one real host does by subclassing the plug-in window. With
// --asks-keys the host plays the other kind: it runs its own command for a
// key the plug-in answered with 0, and prints it.
#include <windows.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

using ListLoadWFn = HWND(__stdcall*)(HWND, wchar_t*, int);
using ListSendCommandFn = int(__stdcall*)(HWND, int, int);
using DetectStringFn = void(__stdcall*)(char*, int);
using PreviewFn = HBITMAP(__stdcall*)(wchar_t*, int, int, char*, int);

constexpr int lcp_fittowindow = 2, lcp_center = 64, lcp_fitlargeronly = 0x20;
constexpr int lc_newparams = 2;
constexpr WORD itm_fit = 0xFFFB;
constexpr int ThumbnailSize = 96;

struct Host {
    HMODULE module = nullptr;
    ListLoadWFn listLoad = nullptr;
    ListSendCommandFn sendCommand = nullptr;
    PreviewFn preview = nullptr;
    HWND lister = nullptr;
    HWND plugin = nullptr;
    WNDPROC pluginProc = nullptr;
    int flags = lcp_fittowindow | lcp_center;
    bool asksKeys = false;
    int fontSize = 10;  // what the other kind of host zooms with Num+ / Num-
} host;

template <class Fn>
Fn exported(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(host.module, name)));
}

std::wstring folderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

// The product version in the module's version resource.
std::wstring moduleVersion(const wchar_t* path) {
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(path, &ignored));
    wchar_t* version = nullptr;
    UINT length = 0;
    if (info.empty() || !GetFileVersionInfoW(path, 0, DWORD(info.size()), info.data()) ||
        !VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion", reinterpret_cast<void**>(&version),
                        &length))
        return L"none";
    return version;
}

// Hosts load plug-ins with the plug-in's folder as the current directory.
bool loadModule() {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
    lstrcpynW(path + n, MIREL_MODULE_NAME, MAX_PATH - n);
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(folderOf(path).c_str());
    host.module = LoadLibraryW(path);
    SetCurrentDirectoryW(previous);
    if (!host.module) {
        std::fprintf(stderr, "host: cannot load %ls (error %lu)\n", path, GetLastError());
        return false;
    }
    host.listLoad = exported<ListLoadWFn>("ListLoadW");
    host.sendCommand = exported<ListSendCommandFn>("ListSendCommand");
    host.preview = exported<PreviewFn>("ListGetPreviewBitmapW");
    auto detectString = exported<DetectStringFn>("ListGetDetectString");
    if (!host.listLoad || !host.sendCommand || !host.preview || !detectString) {
        std::fprintf(stderr, "host: the module lacks a lister export\n");
        return false;
    }
    char detect[2048] = {};
    detectString(detect, sizeof detect);  // read once, as hosts do
    std::printf("%ls\nversion: %ls\ndetect string: %s\n", path, moduleVersion(path).c_str(), detect);
    return true;
}

void listerKey(WPARAM key);

// The host's own command for a key the plug-in left alone.
void ownCommand(WPARAM key) {
    if (key == VK_ADD || key == VK_SUBTRACT) host.fontSize += key == VK_ADD ? 1 : -1;
    std::printf("host: own command for key 0x%02x (text font size %d)\n", unsigned(key), host.fontSize);
    listerKey(key);
}

LRESULT CALLBACK forwardKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT result = CallWindowProcW(host.pluginProc, window, message, wParam, lParam);
    if (message == WM_KEYDOWN) {
        if (!host.asksKeys) PostMessageW(host.lister, WM_KEYDOWN, wParam, lParam);
        else if (result == 0) ownCommand(wParam);
    }
    return result;
}

void closePlugin() {
    if (!host.plugin) return;
    SetWindowLongPtrW(host.plugin, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(host.pluginProc));
    DestroyWindow(host.plugin);
    host.plugin = nullptr;
}

void setFit(int fitFlags) {
    host.flags = (host.flags & ~(lcp_fittowindow | lcp_fitlargeronly)) | fitFlags;
    if (host.plugin) host.sendCommand(host.plugin, lc_newparams, host.flags);
}

void listerKey(WPARAM key) {
    switch (key) {
    case 'F':  // fit to window on/off
        setFit(host.flags & lcp_fittowindow ? 0 : lcp_fittowindow);
        break;
    case 'L':  // fit larger pictures only (always with fit)
        setFit(host.flags & lcp_fitlargeronly ? lcp_fittowindow : lcp_fittowindow | lcp_fitlargeronly);
        break;
    case 'Q':
    case VK_ESCAPE:
        PostMessageW(host.lister, WM_CLOSE, 0, 0);
        break;
    default:
        break;
    }
}

LRESULT CALLBACK listerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        if (host.plugin) {
            MoveWindow(host.plugin, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            SetFocus(host.plugin);
        }
        return 0;
    case WM_SETFOCUS:
        if (host.plugin) SetFocus(host.plugin);
        return 0;
    case WM_KEYDOWN:
        listerKey(wParam);
        return 0;
    case WM_COMMAND:
        // The plug-in sets the Lister's own fit option; no lc_newparams back.
        if (HIWORD(wParam) == itm_fit) {
            const WORD value = LOWORD(wParam);
            host.flags &= ~(lcp_fittowindow | lcp_fitlargeronly);
            if (value == 1 || value == 2) host.flags |= lcp_fittowindow;
            if (value == 3) host.flags |= lcp_fittowindow | lcp_fitlargeronly;
        }
        return 0;
    case WM_CLOSE:
        closePlugin();
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        closePlugin();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool writeBmp(const std::wstring& path, HDC source, int x, int y, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    SelectObject(memory, previous);
    const DWORD imageBytes = ((width * 3 + 3) & ~3u) * height;
    const DWORD headers = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    BITMAPFILEHEADER file{0x4D42, headers + imageBytes, 0, 0, headers};
    bool ok = false;
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        DWORD written;
        ok = WriteFile(out, &file, sizeof file, &written, nullptr) &&
             WriteFile(out, &info.bmiHeader, sizeof info.bmiHeader, &written, nullptr) &&
             WriteFile(out, bits, imageBytes, &written, nullptr);
        CloseHandle(out);
    }
    DeleteObject(bitmap);
    DeleteDC(memory);
    return ok;
}

// The host reads the first 8192 bytes and asks for a thumbnail.
HBITMAP thumbnailOf(const std::wstring& path) {
    std::vector<char> head(8192);
    DWORD read = 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    ReadFile(file, head.data(), DWORD(head.size()), &read, nullptr);
    CloseHandle(file);
    std::wstring name = path;
    return host.preview(name.data(), ThumbnailSize, ThumbnailSize, head.data(), int(read));
}

// Thumbnails of the folder's files, asked for on a worker thread and drawn
// side by side, each centred in its cell.
bool writeThumbnailStrip(const std::wstring& folder, const std::wstring& out) {
    std::vector<HBITMAP> thumbnails;
    std::thread worker([&] {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return;
        do {
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            if (HBITMAP b = thumbnailOf(folder + L"\\" + found.cFileName)) thumbnails.push_back(b);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    });
    worker.join();
    std::printf("thumbnails: %zu files of %ls\n", thumbnails.size(), folder.c_str());
    if (thumbnails.empty()) return false;
    const int cell = ThumbnailSize + 8;
    HDC screen = GetDC(nullptr);
    HDC strip = CreateCompatibleDC(screen);
    HBITMAP canvas = CreateCompatibleBitmap(screen, cell * int(thumbnails.size()), cell);
    HGDIOBJ previous = SelectObject(strip, canvas);
    RECT all{0, 0, cell * int(thumbnails.size()), cell};
    FillRect(strip, &all, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
    HDC source = CreateCompatibleDC(screen);
    for (size_t i = 0; i < thumbnails.size(); ++i) {
        BITMAP size;
        GetObjectW(thumbnails[i], sizeof size, &size);
        HGDIOBJ old = SelectObject(source, thumbnails[i]);
        BitBlt(strip, int(i) * cell + (cell - size.bmWidth) / 2, (cell - size.bmHeight) / 2, size.bmWidth,
               size.bmHeight, source, 0, 0, SRCCOPY);
        SelectObject(source, old);
        DeleteObject(thumbnails[i]);  // the host owns what the plug-in returned
    }
    const bool ok = writeBmp(out, strip, 0, 0, all.right, all.bottom);
    DeleteDC(source);
    SelectObject(strip, previous);
    DeleteObject(canvas);
    DeleteDC(strip);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Pumps messages for a while, so that the plug-in window paints.
void pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(10);
    }
}

bool captureLister(const std::wstring& out) {
    RedrawWindow(host.lister, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    pump(300);
    RECT r;
    GetWindowRect(host.lister, &r);
    HDC screen = GetDC(nullptr);
    const bool ok = writeBmp(out, screen, r.left, r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring screenshot, thumbnails, file, keys;
    for (int i = 1; i < argc; ++i) {
        const std::wstring argument = argv[i];
        if (argument == L"--asks-keys") host.asksKeys = true;
        else if (argument == L"--press" && i + 1 < argc) keys = argv[++i];
        else if (argument == L"--screenshot" && i + 1 < argc) screenshot = argv[++i];
        else if (argument == L"--thumbnails" && i + 1 < argc) thumbnails = argv[++i];
        else file = argument;
    }
    if (!loadModule()) return 1;
    if (file.empty()) return 0;  // the module loads and answers: enough without a file

    WNDCLASSW listerClass{};
    listerClass.lpfnWndProc = listerProc;
    listerClass.hInstance = GetModuleHandleW(nullptr);
    listerClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    listerClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    listerClass.lpszClassName = L"MirelLister";
    RegisterClassW(&listerClass);
    const std::wstring title = L"Lister - [" + file + L"]";
    host.lister = CreateWindowExW(0, L"MirelLister", title.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 660, 540, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    host.plugin = host.listLoad(host.lister, file.data(), host.flags);
    if (!host.plugin) {
        std::fprintf(stderr, "host: the plug-in does not show %ls\n", file.c_str());
        DestroyWindow(host.lister);
        return 1;
    }
    host.pluginProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(host.plugin, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(forwardKeys)));
    ShowWindow(host.lister, SW_SHOW);
    RECT client;
    GetClientRect(host.lister, &client);
    SendMessageW(host.lister, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));

    // Typed as a user would: the message loop translates each into its character.
    for (const wchar_t* at = keys.c_str(); *at;) {
        wchar_t* end = nullptr;
        const UINT key = UINT(wcstoul(at, &end, 16));
        if (end == at) break;
        PostMessageW(host.plugin, WM_KEYDOWN, key, LPARAM(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16 | 1);
        at = *end == L',' ? end + 1 : end;
    }
    int status = 0;
    if (!thumbnails.empty() && !writeThumbnailStrip(folderOf(file), thumbnails)) status = 1;
    if (!screenshot.empty()) {
        if (!captureLister(screenshot)) status = 1;
        SendMessageW(host.lister, WM_CLOSE, 0, 0);
    }
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    FreeLibrary(host.module);
    return status;
}
