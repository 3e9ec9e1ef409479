// Inside the module every dynamic object comes from the guarded heap too.
// Linked into the plug-in only, so the native sanitizer builds keep their own.
#include <new>

#include "foundation/fatal_error.h"
#include "foundation/guarded_heap.h"

void* operator new(size_t bytes) {
    void* p = guardedAlloc(bytes);
    if (!p) fatalError("Out of memory");  // exceptions must not cross the plug-in boundary
    return p;
}
void* operator new[](size_t bytes) { return operator new(bytes); }
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return guardedAlloc(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return guardedAlloc(bytes); }
void operator delete(void* p) noexcept { guardedFree(p); }
void operator delete[](void* p) noexcept { guardedFree(p); }
void operator delete(void* p, size_t) noexcept { guardedFree(p); }
void operator delete[](void* p, size_t) noexcept { guardedFree(p); }
