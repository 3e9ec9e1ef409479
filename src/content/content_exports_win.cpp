// The content functions as Total Commander and Double Commander on Windows
// call them: a path in UTF-16, or in the ANSI code page for old hosts;
// every call returns a value, never throws or shows a box.
#include <windows.h>

#include <cstring>

#include "content/content_cache.h"
#include "content/content_exports.h"
#include "formats/detect_string.h"
#include "foundation/guarded_heap.h"
#include "view/load_picture.h"

namespace {

// A handle for the file's attributes only: it opens folders too, and it
// neither waits for nor shuts out anyone who has the file open.
bool stampOf(const char16_t* path, FileStamp& stamp) {
    const HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool onDisk = GetFileType(file) == FILE_TYPE_DISK;
    BY_HANDLE_FILE_INFORMATION about;
    const bool known = onDisk && GetFileInformationByHandle(file, &about);
    FILE_BASIC_INFO basic;
    // Some network file systems keep no change time: the others still tell.
    const bool changeKnown = known && GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic);
    CloseHandle(file);
    stamp.regular = known && !(about.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
    if (!known) return !onDisk;  // a device or a pipe gives no value; a file not told, an error
    stamp.size = (uint64_t(about.nFileSizeHigh) << 32) | about.nFileSizeLow;
    stamp.modified = int64_t((uint64_t(about.ftLastWriteTime.dwHighDateTime) << 32) | about.ftLastWriteTime.dwLowDateTime);
    stamp.volume = about.dwVolumeSerialNumber;
    stamp.file = (uint64_t(about.nFileIndexHigh) << 32) | about.nFileIndexLow;
    stamp.changed = changeKnown ? int64_t(basic.ChangeTime.QuadPart) : 0;
    return true;
}

DescribedFile describe(const char16_t* path) {
    auto* state = static_cast<ViewerState*>(guardedAlloc(sizeof(ViewerState)));
    if (!state) return DescribedFile{};
    state->settings = describingSettings();
    return describeLoaded(state, loadPictureFile(*state, path));
}

const ContentDoor<char16_t> door{stampOf, describe, steadyMilliseconds};

}  // namespace

int MIREL_CONTENT_CALL ContentGetDetectString(char* detectString, int maxlen) {
    if (detectString && maxlen >= int(sizeof ExtendedDetectString))
        std::memcpy(detectString, ExtendedDetectString, sizeof ExtendedDetectString);
    else if (detectString && maxlen >= int(sizeof DetectString))
        std::memcpy(detectString, DetectString, sizeof DetectString);
    return 0;
}

int MIREL_CONTENT_CALL ContentGetSupportedField(int fieldIndex, char* fieldName, char* units,
                                                                     int maxlen) {
    return contentSupportedField(fieldIndex, fieldName, units, maxlen);
}

void MIREL_CONTENT_CALL ContentSetDefaultParams(ContentDefaultParams*) { startContentModule(); }

int MIREL_CONTENT_CALL ContentGetValueW(wchar_t* fileName, int fieldIndex, int, void* fieldValue,
                                                             int maxlen, int) {
    startContentModule();
    return cachedFieldValue<char16_t>(reinterpret_cast<const char16_t*>(fileName), fieldIndex, fieldValue, maxlen,
                                      door);
}

int MIREL_CONTENT_CALL ContentGetValue(char* fileName, int fieldIndex, int unitIndex,
                                                            void* fieldValue, int maxlen, int flags) {
    if (!fileName) return FieldFileError;
    wchar_t wide[MAX_PATH];
    if (!MultiByteToWideChar(CP_ACP, 0, fileName, -1, wide, MAX_PATH)) return FieldFileError;
    return ContentGetValueW(wide, fieldIndex, unitIndex, fieldValue, maxlen, flags);
}
