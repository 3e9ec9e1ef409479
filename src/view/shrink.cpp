#include "view/shrink.h"

#include <cstddef>

namespace {

// The weights of the source pixels [first, last] along one axis for output
// pixel `i` of `to`, in units of 1/to of a source pixel: pixel k covers
// [k * to, (k + 1) * to), output i covers [i * from, (i + 1) * from).
struct Span {
    uint32_t first, last;
    uint64_t firstWeight, lastWeight, middleWeight;
};

Span spanOf(uint32_t i, uint32_t from, uint32_t to) {
    const uint64_t start = uint64_t(i) * from, end = uint64_t(i + 1) * from;
    Span s{uint32_t(start / to), uint32_t((end - 1) / to), 0, 0, to};
    s.firstWeight = uint64_t(s.first + 1) * to - start;
    // Shrinking, an output pixel spans a source pixel or more: when one, both weights are `to`.
    s.lastWeight = end - uint64_t(s.last) * to;
    return s;
}

uint64_t weightAt(const Span& s, uint32_t k) {
    return k == s.first ? s.firstWeight : k == s.last ? s.lastWeight : s.middleWeight;
}

}  // namespace

void shrinkPicture(const uint32_t* rgb, uint32_t width, uint32_t height, uint32_t* out, uint32_t toWidth,
                   uint32_t toHeight) {
    for (uint32_t y = 0; y < toHeight; ++y) {
        const Span rows = spanOf(y, height, toHeight);
        for (uint32_t x = 0; x < toWidth; ++x) {
            const Span columns = spanOf(x, width, toWidth);
            uint64_t sum[3] = {}, total = 0;
            for (uint32_t sy = rows.first; sy <= rows.last; ++sy)
                for (uint32_t sx = columns.first; sx <= columns.last; ++sx) {
                    const uint64_t w = weightAt(rows, sy) * weightAt(columns, sx);
                    const uint32_t c = rgb[size_t(sy) * width + sx];
                    sum[0] += w * ((c >> 16) & 0xFF);
                    sum[1] += w * ((c >> 8) & 0xFF);
                    sum[2] += w * (c & 0xFF);
                    total += w;
                }
            uint32_t pixel = 0;
            for (int k = 0; k < 3; ++k) pixel = pixel << 8 | uint32_t((sum[k] + total / 2) / total);
            out[size_t(y) * toWidth + x] = pixel;
        }
    }
}
