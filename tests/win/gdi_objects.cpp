/*
 * Finds the process environment block through ntdll, takes the pointer to the GDI handle table
 * from it and counts the table's used slots.
 */
#include "gdi_objects.h"

#include <windows.h>
#include <winternl.h>

#include <cstdint>

namespace {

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

const uint8_t* processEnvironmentBlock() {
    using Query = LONG(WINAPI*)(HANDLE, PROCESSINFOCLASS, void*, ULONG, ULONG*);
    auto query = reinterpret_cast<Query>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION info{};
    // The query returns an NTSTATUS, where 0 is success. On failure the null result makes
    // liveGdiObjects return 0.
    if (!query || query(GetCurrentProcess(), ProcessBasicInformation, &info, sizeof info, nullptr) != 0)
        return nullptr;
    return reinterpret_cast<const uint8_t*>(info.PebBaseAddress);
}

}  // namespace

size_t liveGdiObjects() {
    const uint8_t* peb = processEnvironmentBlock();
    if (!peb) return 0;
    const GdiHandleEntry* table;
    // Copies one pointer, 8 or 4 bytes depending on the build, from a position that is known only
    // as a byte offset.
    memcpy(&table, peb + TableOffset, sizeof table);
    if (!table) return 0;
    size_t live = 0;
    for (size_t i = 0; i < HandleCount; ++i)
        if (table[i].type != 0) ++live;
    return live;
}
