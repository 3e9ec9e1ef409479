#pragma once
// Counts the process's live GDI objects. Wine's GetGuiResources is a stub
// that returns 0, so the count is read where Wine (like Windows) keeps its
// GDI handle table: the process environment block's GdiSharedHandleTable,
// one 24-byte entry per handle, whose type byte is 0 while the slot is free.
#include <cstddef>

size_t liveGdiObjects();
