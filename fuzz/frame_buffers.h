#pragma once
// What the picture targets draw into and how they check it, shared by them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <memory>

// A frame buffer of exactly `count` elements, kept for the next inputs of
// the same picture size: fresh blocks of up to 16 MB each time would cost
// more than the decoding they serve. Only the sizes used last are kept, so
// that a long run holds a few pictures' memory, not one of every size.
template <class Element>
Element* frameOf(size_t count) {
    struct Frame {
        size_t count;
        std::unique_ptr<Element[]> elements;
    };
    constexpr size_t Kept = 8;
    static Frame frames[Kept];  // the one used last first
    size_t found = 0;
    while (found < Kept - 1 && frames[found].count != count) ++found;
    if (frames[found].count != count) frames[found] = {count, std::unique_ptr<Element[]>(new Element[count])};
    std::rotate(frames, frames + found, frames + found + 1);
    return frames[0].elements.get();
}

// The fuzzer's own scan, kept out of the coverage and the sanitizers: it
// would cost far more than the code it checks. Sixteen bytes at a time, as
// the instrumented build does not vectorise the plain loop.
__attribute__((no_sanitize("address", "undefined", "coverage"))) inline uint8_t highestIndex(const uint8_t* pixels,
                                                                                            size_t count) {
    __m128i highest16 = _mm_setzero_si128();
    size_t i = 0;
    for (; i + 16 <= count; i += 16)
        highest16 = _mm_max_epu8(highest16, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels + i)));
    alignas(16) uint8_t lanes[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), highest16);
    uint8_t highest = 0;
    for (uint8_t lane : lanes) highest = lane > highest ? lane : highest;
    for (; i < count; ++i) highest = pixels[i] > highest ? pixels[i] : highest;
    return highest;
}
