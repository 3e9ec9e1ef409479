#include "containers/z80_rle.h"

#include <cstring>

namespace {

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
        const void* ed = std::memchr(input + in, 0xED, inputSize - in);
        size_t literals = (ed ? static_cast<const uint8_t*>(ed) - input : inputSize) - in;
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
