#include "containers/z80_rle.h"

#include <emmintrin.h>

#include <cstring>

namespace {

// Where the next ED byte is, or `end`: codes often follow each other closely,
// so the next 16 bytes are looked at here before the library's long search.
size_t nextEd(const uint8_t* input, size_t at, size_t end) {
    if (end - at >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(input + at));
        const int found = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(0xED))));
        if (found) return at + __builtin_ctz(static_cast<unsigned>(found));
        at += 16;
    }
    const void* ed = std::memchr(input + at, 0xED, end - at);
    return ed ? static_cast<size_t>(static_cast<const uint8_t*>(ed) - input) : end;
}

// Output past `keep` is only counted.
void keepPart(uint8_t* output, size_t keep, size_t at, const uint8_t* from, size_t count) {
    if (at < keep) std::memcpy(output + at, from, count < keep - at ? count : keep - at);
}

void keepRun(uint8_t* output, size_t keep, size_t at, uint8_t value, size_t count) {
    if (at < keep) std::memset(output + at, value, count < keep - at ? count : keep - at);
}

}  // namespace

RleExpansion expandZ80Rle(const uint8_t* input, size_t inputSize, size_t limit, uint8_t* output, size_t keep) {
    size_t in = 0, out = 0;
    while (in < inputSize && out < limit) {
        // Everything up to the next ED is literal: found and copied in one go.
        size_t literals = nextEd(input, in, inputSize) - in;
        if (literals > limit - out) literals = limit - out;
        keepPart(output, keep, out, input + in, literals);
        in += literals;
        out += literals;
        if (in == inputSize || out == limit) break;
        // A code needs all four bytes; fewer left, or one ED alone, are literals.
        if (in + 3 < inputSize && input[in + 1] == 0xED) {
            const size_t count = input[in + 2];
            if (count > limit - out) return {in, limit + 1};
            keepRun(output, keep, out, input[in + 3], count);
            out += count;
            in += 4;
        } else {
            keepRun(output, keep, out, 0xED, 1);
            ++out;
            ++in;
        }
    }
    return {in, out};
}
