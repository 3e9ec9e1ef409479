#include "plugin/exports.h"

#include <cstring>

#include "formats/detect_string.h"
#include "view/thumbnail.h"

void __stdcall ListGetDetectString(char* buffer, int bufferSize) {
    if (bufferSize < static_cast<int>(sizeof(DetectString))) return;
    std::memcpy(buffer, DetectString, sizeof(DetectString));
}

HBITMAP __stdcall ListGetPreviewBitmapW(wchar_t* fileToLoad, int width, int height, char* contentBuffer,
                                        int contentBufferLength) {
    // The length is taken as unsigned: a negative one reads the file.
    return makeThumbnail(reinterpret_cast<const char16_t*>(fileToLoad), width, height,
                         reinterpret_cast<const uint8_t*>(contentBuffer), static_cast<uint32_t>(contentBufferLength));
}

// Thumbnails come from the UTF-16 entry only.
HBITMAP __stdcall ListGetPreviewBitmap(char*, int, int, char*, int) { return nullptr; }
