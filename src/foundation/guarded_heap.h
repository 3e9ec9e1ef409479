#pragma once
#include <cstddef>

// The system's only allocator. A block of n bytes is laid out as
//   [8-byte header][n zero-filled bytes][4-byte trailer 0xFF336699]
// Header, 64-bit: one word, n in bits 0-47 and 0x9966 in bits 48-63.
// Header, 32-bit: two words, n and then 0x99663311.
// Either way header bytes 6-7 read 0x9966. guardedFree checks both guards and
// ends the thread through fatalError when one is damaged.
void* guardedAlloc(size_t bytes);
void guardedFree(void* pointer);

constexpr size_t GuardedHeaderBytes = 8;
constexpr size_t GuardedTrailerBytes = 4;
