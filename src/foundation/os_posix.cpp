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

// Natively a fatal error is a fault a test or the fuzzer has found; ending
// only the thread would hide it (the fuzzer's thread is the main one).
void osExitThread(unsigned) { std::abort(); }

void osYield() { sched_yield(); }
