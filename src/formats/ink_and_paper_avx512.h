#pragma once
// The ink and paper indexes of 64 pixels from their attributes, for the
// AVX-512 kernels (only where cpuHasAvx512Bw()) of every layout that has
// one attribute a pixel byte.
#include <immintrin.h>

#include "formats/format.h"

struct InkAndPaper64 {
    __m512i ink, paper;
};

// Each pixel's attribute (its byte's, repeated for its eight pixels): bits
// 0-2 ink, 3-5 paper, 6 bright, 7 flash. Inverting and the second flash
// phase exchange ink and paper; the indexes are shifted into their field.
__attribute__((target("avx512f,avx512bw"))) inline InkAndPaper64 inkAndPaperOfPixels(__m512i attribute,
                                                                                    RenderOptions options,
                                                                                    unsigned fieldShift) {
    const __m512i downThree = _mm512_srli_epi16(attribute, 3);
    InkAndPaper64 colours{_mm512_or_si512(_mm512_and_si512(attribute, _mm512_set1_epi8(7)),
                                          _mm512_and_si512(downThree, _mm512_set1_epi8(8))),
                          _mm512_and_si512(downThree, _mm512_set1_epi8(15))};
    if (options.invert || options.flashPhase) {
        __mmask64 exchange = options.invert ? ~__mmask64(0) : 0;
        if (options.flashPhase) exchange ^= _mm512_movepi8_mask(attribute);
        const __m512i change = _mm512_maskz_mov_epi8(exchange, _mm512_xor_si512(colours.ink, colours.paper));
        colours = {_mm512_xor_si512(colours.ink, change), _mm512_xor_si512(colours.paper, change)};
    }
    if (fieldShift) {
        const __m128i shift = _mm_cvtsi32_si128(static_cast<int>(fieldShift));
        colours = {_mm512_sll_epi16(colours.ink, shift), _mm512_sll_epi16(colours.paper, shift)};
    }
    return colours;
}
