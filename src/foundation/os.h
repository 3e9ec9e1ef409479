#pragma once
// The few services the foundation needs from the operating system: the
// Win32 build calls the process heap, MessageBoxA, ExitThread and Sleep; the
// native build (tests and fuzzing on Linux) stands in with POSIX calls.
#include <cstddef>

void* osHeapAlloc(size_t bytes);  // zero-filled; null when the heap cannot serve it
void osHeapFree(void* block);
void osShowErrorBox(const char* text);  // no owner, caption "Mirel plugin", error icon
[[noreturn]] void osExitThread(unsigned code);
void osYield();
