#pragma once
// The content plug-in's entry points, as Total Commander and Double
// Commander find them by name: stdcall on Windows (the module's .def names
// them undecorated), the C convention on Linux.
#include <cstdint>

#ifdef _WIN32
#define MIREL_CONTENT_CALL __stdcall
#define MIREL_CONTENT_EXPORT extern "C"
#else
#define MIREL_CONTENT_CALL
#define MIREL_CONTENT_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// What the host says of itself once loaded; nothing in it is needed here.
struct ContentDefaultParams {
    int size;
    uint32_t interfaceVersionLow;
    uint32_t interfaceVersionHigh;
    char defaultIniName[260];
};

MIREL_CONTENT_EXPORT int MIREL_CONTENT_CALL ContentGetDetectString(char* detectString, int maxlen);
MIREL_CONTENT_EXPORT int MIREL_CONTENT_CALL ContentGetSupportedField(int fieldIndex, char* fieldName, char* units,
                                                                     int maxlen);
MIREL_CONTENT_EXPORT void MIREL_CONTENT_CALL ContentSetDefaultParams(ContentDefaultParams* params);
// The file's name in the file system's bytes (Linux) or the ANSI code page.
MIREL_CONTENT_EXPORT int MIREL_CONTENT_CALL ContentGetValue(char* fileName, int fieldIndex, int unitIndex,
                                                            void* fieldValue, int maxlen, int flags);
#ifdef _WIN32
MIREL_CONTENT_EXPORT int MIREL_CONTENT_CALL ContentGetValueW(wchar_t* fileName, int fieldIndex, int unitIndex,
                                                             void* fieldValue, int maxlen, int flags);
#endif

// Once a module, before the first picture is described.
void startContentModule();
