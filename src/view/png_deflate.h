#pragma once
// The zlib stream of a PNG's rows and the CRC of its chunks. Linux builds
// take libdeflate, which makes streams as small as zlib's fastest setting,
// taken together, in less time; the Windows command line takes zlib, which
// MinGW offers.
#include <cstddef>
#include <cstdint>

constexpr int PngLevelDefault = -1;  // the library's own choice of speed and size
constexpr int PngLevelMost = 9;      // levels 0 (stored) to 9 (smallest), as zlib counts them

// The most bytes the stream of rawBytes can take.
size_t zlibStreamBound(size_t rawBytes);

// The stream's length, or 0 when it could not be made (no memory).
size_t zlibStream(const uint8_t* raw, size_t rawBytes, int level, uint8_t* out, size_t room);

uint32_t chunkCrc(const uint8_t* at, size_t bytes);
