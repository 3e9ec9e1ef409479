/*
 * Turns each UTF-8 path into UTF-16 and hands it to the wide C library or Win32 call. Where
 * renameAt and listFolderAt use Win32, they translate its last error into errno, which
 * replaceWholeFileAt reads after a failed rename.
 */
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "foundation/path_calls.h"
#include "foundation/utf.h"

namespace {

// Text that is no UTF-8 names no file.
std::wstring wide(const char* path) {
    const std::u16string text = toUtf16String(path);
    // wchar_t has 16 bits on Windows, so each unit carries over as it is, surrogate pairs
    // included.
    return std::wstring(text.begin(), text.end());
}

}  // namespace

int openAt(const char* path, int flags) {
    // In the C library's text mode, each "\n" written would become "\r\n".
    return _wopen(wide(path).c_str(), flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

int renameAt(const char* from, const char* to) {
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return 0;
    errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : EIO;
    return -1;
}

int flushToDisk(int fd) { return _commit(fd); }

int removeFileAt(const char* path) { return _wunlink(wide(path).c_str()); }

int makeFolderAt(const char* path) { return _wmkdir(wide(path).c_str()); }

int accessAt(const char* path, int mode) { return _waccess(wide(path).c_str(), mode); }

bool isFolderAt(const char* path) {
    const DWORD attributes = GetFileAttributesW(wide(path).c_str());
    // The invalid value has all bits set, the directory bit too, so it must be ruled out first.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool listFolderAt(const char* path, std::vector<std::string>& names) {
    const std::string pattern = std::string(path) + "\\*";
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(wide(pattern.c_str()).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        errno = GetLastError() == ERROR_ACCESS_DENIED ? EACCES : ENOENT;
        return false;
    }
    // FindFirstFileW has already delivered one entry, so the body runs before the next is fetched.
    do {
        const std::string name = toUtf8(reinterpret_cast<const char16_t*>(found.cFileName));
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}
