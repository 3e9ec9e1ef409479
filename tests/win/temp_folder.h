/*
 * Declares a scratch folder that lives as long as its owner, and helpers that take the full paths
 * path() builds.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its files.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    // A copy would delete the same folder a second time.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::wstring path(const std::wstring& name) const { return folder_ + L"\\" + name; }
    const std::wstring& folder() const { return folder_; }

private:
    std::wstring folder_;
};

void writeBytes(const std::wstring& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::wstring& path);
bool fileExists(const std::wstring& path);

// The pointer is borrowed: it holds only while s lives unchanged.
inline const char16_t* u16(const std::wstring& s) { return reinterpret_cast<const char16_t*>(s.c_str()); }
