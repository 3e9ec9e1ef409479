// A minimal lister host: loads the plug-in module the way the file manager
// does and reports what the module tells it.
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
    wchar_t path[MAX_PATH];
    if (argc > 1) {
        lstrcpynW(path, argv[1], MAX_PATH);
    } else {
        // Default: the module built beside this program.
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
        lstrcpynW(path + n, MIREL_MODULE_NAME, MAX_PATH - n);
    }

    // Hosts load plug-ins with their own folder as the current directory.
    wchar_t folder[MAX_PATH];
    lstrcpynW(folder, path, MAX_PATH);
    for (int i = lstrlenW(folder) - 1; i >= 0; --i)
        if (folder[i] == L'\\' || folder[i] == L'/') { folder[i] = 0; break; }
    wchar_t previous[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, previous);
    SetCurrentDirectoryW(folder);
    HMODULE module = LoadLibraryW(path);
    SetCurrentDirectoryW(previous);
    if (!module) {
        std::fprintf(stderr, "host: cannot load %ls (error %lu)\n", path, GetLastError());
        return 1;
    }

    using DetectStringFn = void(__stdcall*)(char*, int);
    auto getDetectString = reinterpret_cast<DetectStringFn>(GetProcAddress(module, "ListGetDetectString"));
    if (!getDetectString) {
        std::fprintf(stderr, "host: the module exports no ListGetDetectString\n");
        return 1;
    }
    char detect[2048] = {};
    getDetectString(detect, sizeof detect);
    std::printf("%ls\ndetect string: %s\n", path, detect);
    FreeLibrary(module);
    return 0;
}
