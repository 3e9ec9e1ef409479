#include <windows.h>

#include <cerrno>
#include <string>

#include "cli/file_system.h"
#include "foundation/utf.h"

namespace {

std::wstring wide(const char* path) {
    const std::u16string text = toUtf16String(path);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

EntryFacts entryFactsAt(const char* path, bool followLink) {
    EntryFacts facts;
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (followLink ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE file = CreateFileW(wide(path).c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // A link whose target is gone cannot be opened followed, yet its name is taken.
        const DWORD attributes = GetFileAttributesW(wide(path).c_str());
        facts.exists = facts.link = attributes != INVALID_FILE_ATTRIBUTES;
        return facts;
    }
    BY_HANDLE_FILE_INFORMATION about{};
    if (GetFileInformationByHandle(file, &about)) {
        facts.exists = true;
        facts.link = (about.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        facts.folder = (about.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        facts.size = uint64_t(about.nFileSizeHigh) << 32 | about.nFileSizeLow;
        facts.modified = int64_t(uint64_t(about.ftLastWriteTime.dwHighDateTime) << 32 | about.ftLastWriteTime.dwLowDateTime);
        facts.device = about.dwVolumeSerialNumber;
        facts.node = uint64_t(about.nFileIndexHigh) << 32 | about.nFileIndexLow;
    }
    CloseHandle(file);
    return facts;
}

int moveIntoPlaceAt(const char* from, const char* to, bool replace) {
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is taken.
    if (MoveFileExW(wide(from).c_str(), wide(to).c_str(), replace ? MOVEFILE_REPLACE_EXISTING : 0)) return 0;
    const DWORD error = GetLastError();
    errno = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS ? EEXIST
            : error == ERROR_ACCESS_DENIED                               ? EACCES
                                                                          : EIO;
    return -1;
}

// Windows names every file it makes: outputs take the temporary name's way.
int openUnnamedFileIn(const char*) {
    errno = ENOSYS;
    return -1;
}

int nameUnnamedFileAt(int, const char*) {
    errno = ENOSYS;
    return -1;
}

// No Windows thumbnail service hands a file of its own: the thumbnail takes
// the temporary name's way.
int openEmptyFileAt(const char*) { return -1; }

void emptyFile(int) {}
