/*
 * Counts the process's GDI objects, kernel handles and busy heap bytes by reading the system's own
 * tables. The GDI count follows a chain of pointers from the process or thread environment block
 * to the handle table, the handle count filters a system-wide list, and the heap count walks the
 * blocks. Each returns 0 when its source cannot be read, so callers must take 0 as a failed count.
 */
#include "resource_counts.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>
#include <vector>

namespace {

// Fixed-width members give 32-bit and 64-bit builds the same layout: 8 + 4 + 2 + 1 + 1 + 8 = 24
// bytes, with type at offset 14.
struct GdiHandleEntry {
    uint64_t object;
    uint32_t owner;
    uint16_t unique;
    uint8_t type;
    uint8_t flags;
    uint64_t userPointer;
};
static_assert(sizeof(GdiHandleEntry) == 24, "Wine's GDI_HANDLE_ENTRY");

constexpr size_t HandleCount = 0x10000;
// PEB.GdiSharedHandleTable
constexpr size_t TableOffset = sizeof(void*) == 8 ? 0xF8 : 0x94;

template <class Fn>
Fn ntdll(const char* name) {
    // Null when ntdll does not export the name, so callers test the result before calling it.
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// SYSTEM_HANDLE_TABLE_ENTRY_INFO_EX and its list header.
struct HandleEntry {
    void* object;
    ULONG_PTR processId;
    ULONG_PTR handle;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT objectType;
    ULONG attributes;
    ULONG reserved;
};
struct HandleList {
    ULONG_PTR count;
    ULONG_PTR reserved;
    // The entries run on past the declared bound: count says how many follow.
    HandleEntry entries[1];
};
constexpr ULONG SystemExtendedHandleInformation = 64;

const uint8_t* processEnvironmentBlock() {
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = ntdll<Query>("NtQueryInformationProcess");
    PROCESS_BASIC_INFORMATION info{};
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(info.PebBaseAddress);
}

const uint8_t* threadEnvironmentBlock() {
    // Laid out as the thread's basic information, class 0 in the query below. The pointer-sized
    // members make it fit both builds.
    struct {
        LONG exitStatus;
        void* tebBaseAddress;
        void* clientId[2];
        ULONG_PTR affinityMask;
        LONG priority;
        LONG basePriority;
    } info{};
    using Query = LONG(WINAPI*)(HANDLE, ULONG, void*, ULONG, ULONG*);
    auto query = ntdll<Query>("NtQueryInformationThread");
    if (!query || query(GetCurrentThread(), 0, &info, sizeof info, nullptr) != 0) return nullptr;
    return static_cast<const uint8_t*>(info.tebBaseAddress);
}

template <class T>
T readAt(const uint8_t* at) {
    T value;
    memcpy(&value, at, sizeof value);
    return value;
}

// A 32-bit process on 64-bit Windows (WoW64) finds the table only in its
// 64-bit PEB, reached from the 64-bit TEB that lies WowTebOffset bytes from
// its own.
const GdiHandleEntry* gdiHandleTable() {
    const uint8_t* peb = processEnvironmentBlock();
    if (!peb) return nullptr;
    BOOL wow64 = FALSE;
    // In a 64-bit build the size test is false and the plain path below is taken.
    if (sizeof(void*) == 4 && IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
        const uint8_t* teb = threadEnvironmentBlock();
        if (!teb) return nullptr;
        // The offset is read as signed, since the other block may lie on either side of this one.
        const uint8_t* teb64 = teb + readAt<LONG>(teb + 0xFDC);
        peb = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(readAt<uint64_t>(teb64 + 0x60)));
        // TableOffset would be 0x94 in this 32-bit build, but the block read here has the 64-bit
        // layout.
        return reinterpret_cast<const GdiHandleEntry*>(static_cast<uintptr_t>(readAt<uint64_t>(peb + 0xF8)));
    }
    return readAt<const GdiHandleEntry*>(peb + TableOffset);
}

}  // namespace

size_t liveGdiObjects() {
    const GdiHandleEntry* table = gdiHandleTable();
    if (!table) return 0;
    size_t live = 0;
    for (size_t i = 0; i < HandleCount; ++i)
        if (table[i].type != 0) ++live;
    return live;
}

size_t liveKernelHandles() {
    using Query = LONG(WINAPI*)(ULONG, void*, ULONG, ULONG*);
    auto query = ntdll<Query>("NtQuerySystemInformation");
    if (!query) return 0;
    std::vector<uint8_t> buffer(1 << 20);
    ULONG needed = 0;
    // A non-zero status doubles the buffer from 1 MiB up to 64 MiB, so the count gives up after
    // seven failed calls.
    while (query(SystemExtendedHandleInformation, buffer.data(), ULONG(buffer.size()), &needed) != 0) {
        if (buffer.size() >= (size_t(64) << 20)) return 0;
        buffer.resize(buffer.size() * 2);
    }
    const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
    size_t mine = 0;
    // The list covers all processes, so entries are picked by process id.
    for (ULONG_PTR i = 0; i < list->count; ++i)
        if (list->entries[i].processId == GetCurrentProcessId()) ++mine;
    return mine;
}

size_t liveProcessHeapBytes() {
    HANDLE heap = GetProcessHeap();
    // The lock keeps other threads from changing the heap between two steps of the walk.
    if (!HeapLock(heap)) return 0;
    size_t bytes = 0;
    // The walk starts at the first block because lpData is null in a zeroed entry.
    PROCESS_HEAP_ENTRY entry{};
    while (HeapWalk(heap, &entry))
        if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) bytes += entry.cbData;
    HeapUnlock(heap);
    return bytes;
}
