#include "plugin/exports.h"

#include <cstring>

#include "formats/detect_string.h"

void __stdcall ListGetDetectString(char* buffer, int bufferSize) {
    if (bufferSize < static_cast<int>(sizeof(DetectString))) return;
    std::memcpy(buffer, DetectString, sizeof(DetectString));
}
