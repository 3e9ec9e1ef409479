#include "containers/z80_rle.h"

#include <cstring>

RleExpansion expandZ80Rle(const uint8_t* input, size_t inputSize, size_t limit, uint8_t* output, size_t keep) {
    size_t in = 0, out = 0;
    while (in < inputSize && out < limit) {
        // A code needs all four bytes; fewer left are literals.
        if (input[in] == 0xED && in + 3 < inputSize && input[in + 1] == 0xED) {
            const size_t count = input[in + 2];
            if (out + count > limit) return {in, limit + 1};
            if (out < keep) std::memset(output + out, input[in + 3], (count < keep - out ? count : keep - out));
            out += count;
            in += 4;
        } else {
            if (out < keep) output[out] = input[in];
            ++out;
            ++in;
        }
    }
    return {in, out};
}
