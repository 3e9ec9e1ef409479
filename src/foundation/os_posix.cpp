#include <pthread.h>
#include <sched.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "foundation/os.h"
#include "foundation/os_posix_testing.h"

static thread_local int heapSuccessesBeforeFailure;
static thread_local int heapFailuresPending;

void failHeapAllocations(int after, int count) {
    heapSuccessesBeforeFailure = after;
    heapFailuresPending = count;
}

void* osHeapAlloc(size_t bytes) {
    if (heapFailuresPending > 0) {
        if (heapSuccessesBeforeFailure > 0) {
            --heapSuccessesBeforeFailure;
        } else {
            --heapFailuresPending;
            return nullptr;
        }
    }
    return std::calloc(1, bytes);
}

void osHeapFree(void* block) { std::free(block); }

void osShowErrorBox(const char* text) { std::fprintf(stderr, "[Mirel plugin] %s\n", text); }

void osExitThread(unsigned code) { pthread_exit(reinterpret_cast<void*>(static_cast<uintptr_t>(code))); }

void osYield() { sched_yield(); }
