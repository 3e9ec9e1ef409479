#pragma once
#include <windows.h>

#include <cstdint>

// The host's thumbnail request: a bitmap of at most maxWidth x maxHeight
// holding the whole picture, shrunk as `mirel thumbnail` shrinks it (never
// enlarged, proportions kept), or null. `hostBytes` are the file's first `hostCount` bytes as the host read
// them; fewer than 8192 are the whole file and are used in place. Shows no
// message on any path and releases everything it made but the bitmap.
HBITMAP makeThumbnail(const char16_t* path, int32_t maxWidth, int32_t maxHeight, const uint8_t* hostBytes,
                      uint32_t hostCount);

constexpr uint32_t HostBytesLimit = 8192;
