#include <windows.h>

#include "foundation/os.h"

static HANDLE processHeap;  // the same value whichever thread fetches it first

void* osHeapAlloc(size_t bytes) {
    if (!processHeap) processHeap = GetProcessHeap();
    if (!processHeap) return nullptr;
    return HeapAlloc(processHeap, HEAP_ZERO_MEMORY, bytes);
}

void osHeapFree(void* block) { HeapFree(processHeap, 0, block); }

void osShowErrorBox(const char* text) { MessageBoxA(nullptr, text, "Mirel plugin", MB_ICONERROR); }

void osExitThread(unsigned code) { ExitThread(code); }

void osYield() { Sleep(0); }
