#pragma once
// The plug-in module as the host sees it: loaded from beside the test
// program by its full path, with its exports looked up by name.
#include <windows.h>

#include <string>

inline std::wstring moduleBesideProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
    return std::wstring(path, n) + name;
}

class PluginModule {
public:
    PluginModule() : handle_(LoadLibraryW(moduleBesideProgram(MIREL_MODULE_NAME).c_str())) {}
    ~PluginModule() {
        if (handle_) FreeLibrary(handle_);
    }
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    bool loaded() const { return handle_ != nullptr; }

    template <class Fn>
    Fn get(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(handle_, name)));
    }

private:
    HMODULE handle_;
};
