#include <pthread.h>
#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/os.h"
#include "foundation/os_posix_testing.h"

static thread_local int heapFailuresPending;

void failNextHeapAllocations(int count) { heapFailuresPending = count; }

void* osHeapAlloc(size_t bytes) {
    if (heapFailuresPending > 0) {
        --heapFailuresPending;
        return nullptr;
    }
    return std::calloc(1, bytes);
}

void osHeapFree(void* block) { std::free(block); }

void osShowErrorBox(const char* text) { std::fprintf(stderr, "[Mirel plugin] %s\n", text); }

void osExitThread(unsigned code) { pthread_exit(reinterpret_cast<void*>(static_cast<uintptr_t>(code))); }

void osYield() { sched_yield(); }
