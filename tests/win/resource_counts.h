#pragma once
// Counts of what a leak leaves behind, read in ways that work under Wine,
// whose GetGuiResources and GetProcessHandleCount are stubs returning 0.
#include <cstddef>

// Live GDI objects: the entries in use in the process's GDI handle table
// (PEB.GdiSharedHandleTable, 24 bytes an entry, type byte 0 when free).
size_t liveGdiObjects();

// Open kernel handles of this process, from the system's handle list.
size_t liveKernelHandles();

// Bytes in use in the process heap, where the guarded heap takes its blocks
// (and Wine some of its own).
size_t liveProcessHeapBytes();
