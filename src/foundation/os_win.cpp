#include <windows.h>

#include <atomic>

#include "foundation/os.h"

// Fetched on first use by whichever thread comes first (a viewer or a
// thumbnail thread); both fetch the same value.
static std::atomic<HANDLE> processHeap{nullptr};

static HANDLE heap() {
    HANDLE h = processHeap.load(std::memory_order_relaxed);
    if (!h) {
        h = GetProcessHeap();
        processHeap.store(h, std::memory_order_relaxed);
    }
    return h;
}

void* osHeapAlloc(size_t bytes) {
    HANDLE h = heap();
    return h ? HeapAlloc(h, HEAP_ZERO_MEMORY, bytes) : nullptr;
}

void osHeapFree(void* block) { HeapFree(heap(), 0, block); }

void osShowErrorBox(const char* text) { MessageBoxA(nullptr, text, "Mirel plugin", MB_ICONERROR); }

void osExitThread(unsigned code) { ExitThread(code); }

void osYield() { Sleep(0); }
