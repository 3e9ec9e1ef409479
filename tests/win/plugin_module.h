#pragma once
// The plug-in module as the host sees it: loaded from beside the test
// program by its full path, with its exports looked up by name.
#include <windows.h>

#include <string>
#include <vector>

inline std::wstring moduleBesideProgram(const wchar_t* name) {
    wchar_t path[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    while (n > 0 && path[n - 1] != L'\\' && path[n - 1] != L'/') --n;
    return std::wstring(path, n) + name;
}

// A string of the module file's version resource (US English, Unicode), or
// an empty one.
inline std::wstring versionValue(const std::wstring& module, const wchar_t* name) {
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeW(module.c_str(), &ignored));
    if (info.empty() || !GetFileVersionInfoW(module.c_str(), 0, DWORD(info.size()), info.data())) return {};
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    return VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&text), &length) ? std::wstring(text)
                                                                                             : std::wstring();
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
