#pragma once
#include <cstddef>
#include <cstdint>

// What expandZ80Rle did: input bytes read and output bytes made (one more
// than the limit when a run would pass it).
struct RleExpansion {
    size_t consumed;
    size_t produced;
};

// Z80 snapshots' run-length code: ED ED n b stands for n copies of b, and
// every other byte for itself. Expands `input` until `limit` bytes are made
// or the input ends, keeping the first `keep` of them in `output`.
RleExpansion expandZ80Rle(const uint8_t* input, size_t inputSize, size_t limit, uint8_t* output, size_t keep);
