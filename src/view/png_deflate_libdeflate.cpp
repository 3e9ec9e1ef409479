#include <libdeflate.h>

#include <mutex>

#include "view/png_deflate.h"

namespace {

// Of the levels at least as small as zlib's fastest setting for the kinds
// of picture tried, all together, the fastest: for pictures of few colours
// and for noise. A few noise pictures come out up to 15% larger than zlib's
// (levels below 10 skip the short matches they need); only the levels that
// weigh every match's cost avoid it, at three times the time.
constexpr int DefaultLevel = 7;

// A compressor takes hundreds of kilobytes, which cost more to allocate and
// touch than a small picture takes to deflate: those made are kept for the
// next picture, as many a level as threads have deflated at once (up to
// KeptMost), for the process's life.
constexpr int KeptMost = 64;

struct KeptCompressors {
    std::mutex lock;
    libdeflate_compressor* kept[PngLevelMost + 1][KeptMost] = {};
    int count[PngLevelMost + 1] = {};
};

KeptCompressors keptCompressors;

libdeflate_compressor* takeCompressor(int level) {
    {
        std::lock_guard<std::mutex> hold(keptCompressors.lock);
        int& count = keptCompressors.count[level];
        if (count > 0) return keptCompressors.kept[level][--count];
    }
    return libdeflate_alloc_compressor(level);
}

void giveBack(libdeflate_compressor* compressor, int level) {
    {
        std::lock_guard<std::mutex> hold(keptCompressors.lock);
        int& count = keptCompressors.count[level];
        if (count < KeptMost) {
            keptCompressors.kept[level][count++] = compressor;
            return;
        }
    }
    libdeflate_free_compressor(compressor);
}

}  // namespace

size_t zlibStreamBound(size_t rawBytes) { return libdeflate_zlib_compress_bound(nullptr, rawBytes); }

size_t zlibStream(const uint8_t* raw, size_t rawBytes, int level, uint8_t* out, size_t room) {
    if (level < 0 || level > PngLevelMost) level = DefaultLevel;
    libdeflate_compressor* compressor = takeCompressor(level);
    if (!compressor) return 0;
    const size_t written = libdeflate_zlib_compress(compressor, raw, rawBytes, out, room);
    giveBack(compressor, level);
    return written;
}

uint32_t chunkCrc(const uint8_t* at, size_t bytes) { return libdeflate_crc32(0, at, bytes); }
