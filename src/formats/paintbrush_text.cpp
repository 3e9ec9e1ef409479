#include "formats/paintbrush_text.h"

#include <cstring>

#include "formats/bit_expansion.h"
#include "formats/ink_and_paper_avx512.h"
#include "foundation/cpu_features.h"

namespace {

// A picture's characters: 1 ink, 0 and * paper. Checked with one table
// look-up by the low four bits: a character fits when it is the one its
// low bits name (a look-up of a byte from 0x80 gives 0, which none equals).
struct PixelTable {
    uint8_t of[16];
    constexpr PixelTable() : of() {
        for (uint8_t& b : of) b = 0x80;
        of[0] = '0', of[1] = '1', of['*' & 15] = '*';
    }
};
constexpr PixelTable pixelTable;

bool pixelCharacter(uint8_t c) { return (c | 1) == '1' || c == '*'; }

// A hex line's characters by class: 0-9 have high bits 3 and low 0-9,
// letters high 4 or 6 and low 1-6, the space high 2 and low 0. A character
// is of a class when both its halves' entries hold the class's bit.
constexpr uint8_t DigitClass = 1, LetterClass = 2, SpaceClass = 4;
struct HexTables {
    uint8_t low[16], high[16];
    // Each character's class in a line: every third, from the third, a space.
    uint8_t expected[96];
    constexpr HexTables() : low(), high(), expected() {
        for (int n = 0; n < 16; ++n)
            low[n] = uint8_t((n <= 9 ? DigitClass : 0) | (n >= 1 && n <= 6 ? LetterClass : 0) | (n == 0 ? SpaceClass : 0));
        high[2] = SpaceClass, high[3] = DigitClass, high[4] = high[6] = LetterClass;
        for (int i = 0; i < 96; ++i) expected[i] = i % 3 == 2 ? SpaceClass : DigitClass | LetterClass;
    }
};
constexpr HexTables hexTables;

bool hexCharacter(uint8_t c) {
    const uint8_t letter = uint8_t(c | 0x20);
    return (c >= '0' && c <= '9') || (letter >= 'a' && letter <= 'f');
}

bool hexTail(const uint8_t* text, size_t from, size_t length) {
    for (size_t i = from; i < length; ++i)
        if (i % 3 == 2 ? text[i] != ' ' : !hexCharacter(text[i])) return false;
    return true;
}

// A hex digit already known to be one: '0'-'9' keep their low nibble, letters add 9 to theirs.
uint8_t digitValue(uint8_t c) { return uint8_t((c & 15) + 9 * ((c >> 6) & 1)); }

void readHexLineOneByOne(const uint8_t* text, size_t count, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = uint8_t(digitValue(text[3 * i]) << 4 | digitValue(text[3 * i + 1]));
}

// Each byte's bits in the other order.
struct ReversedBits {
    uint8_t of[256];
    constexpr ReversedBits() : of() {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned bit = 0; bit < 8; ++bit)
                if (byte & (1u << bit)) of[byte] |= uint8_t(0x80 >> bit);
    }
};
constexpr ReversedBits reversedBits;

// The pixels from `x` (a multiple of 8) to the row's end one by one, the
// last byte's bits past the row clear.
void pixelBytesFrom(const uint8_t* text, uint32_t x, uint32_t width, uint8_t* out) {
    for (; x < width; x += 8) {
        uint8_t byte = 0;
        for (uint32_t i = x; i < x + 8 && i < width; ++i) byte = uint8_t(byte | (text[i] == '1') << (7 - i % 8));
        out[x / 8] = byte;
    }
}

// SSE2: 16 characters a vector.

size_t strayPixelCharactersFrom(const uint8_t* text, size_t from, size_t length) {
    size_t strays = 0;
    for (size_t i = from; i < length; ++i) strays += !pixelCharacter(text[i]);
    return strays;
}

// Whole vectors, then the rest one by one: a last vector overlapping the
// ones before would count some characters twice.
size_t strayPixelCharactersSse2(const uint8_t* text, size_t length) {
    size_t strays = 0, i = 0;
    for (; i + 16 <= length; i += 16) {
        const __m128i c = loadBytes(text + i);
        const __m128i fits = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(c, _mm_set1_epi8(1)), _mm_set1_epi8('1')),
                                          _mm_cmpeq_epi8(c, _mm_set1_epi8('*')));
        strays += size_t(__builtin_popcount(~unsigned(_mm_movemask_epi8(fits)) & 0xFFFF));
    }
    return strays + strayPixelCharactersFrom(text, i, length);
}

// 0xFF where a character is a hex digit.
__m128i hexCharacters(__m128i c) {
    const __m128i letter = _mm_or_si128(c, _mm_set1_epi8(0x20));
    const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(c, _mm_set1_epi8('0' - 1)), _mm_cmplt_epi8(c, _mm_set1_epi8('9' + 1)));
    return _mm_or_si128(digit, _mm_and_si128(_mm_cmpgt_epi8(letter, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(letter, _mm_set1_epi8('f' + 1))));
}

// Whether 48 characters from a multiple of 3 are hex pairs and their spaces.
bool hexWindow(const uint8_t* text) {
    for (int part = 0; part < 3; ++part) {
        const __m128i c = loadBytes(text + 16 * part);
        const __m128i space = _mm_cmpeq_epi8(loadBytes(hexTables.expected + 16 * part), _mm_set1_epi8(SpaceClass));
        const __m128i fits = _mm_or_si128(_mm_and_si128(space, _mm_cmpeq_epi8(c, _mm_set1_epi8(' '))),
                                          _mm_andnot_si128(space, hexCharacters(c)));
        if (_mm_movemask_epi8(fits) != 0xFFFF) return false;
    }
    return true;
}

// 48 characters (16 bytes) at a time, the last 48 overlapping the ones
// before (their start a multiple of 3, which leaves the last two
// characters), the rest one by one.
bool hexLineSse2(const uint8_t* text, size_t count) {
    const size_t length = 3 * count - 1;
    if (length < 48) return hexTail(text, 0, length);
    for (size_t i = 0; i + 48 <= length; i += 48)
        if (!hexWindow(text + i)) return false;
    const size_t last = (length - 48) / 3 * 3;
    return hexWindow(text + last) && hexTail(text, last + 48, length);
}

// A compare's mask holds the leftmost character in its lowest bit.
void pixelBytesSse2(const uint8_t* text, uint32_t width, uint8_t* out) {
    uint32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const unsigned ink = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(loadBytes(text + x), _mm_set1_epi8('1'))));
        out[x / 8] = reversedBits.of[ink & 0xFF];
        out[x / 8 + 1] = reversedBits.of[ink >> 8];
    }
    pixelBytesFrom(text, x, width, out);
}

// AVX2 (and SSSE3's shuffles): 32 characters a vector.

__attribute__((target("avx2"))) __m256i bothLanes(const uint8_t* sixteen) {
    return _mm256_broadcastsi128_si256(loadBytes(sixteen));
}

__attribute__((target("avx2,popcnt"))) size_t strayPixelCharactersAvx2(const uint8_t* text, size_t length) {
    const __m256i table = bothLanes(pixelTable.of);
    size_t strays = 0, i = 0;
    for (; i + 32 <= length; i += 32) {
        const __m256i c = loadBytes32(text + i);
        const uint32_t fits = uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, c), c)));
        strays += size_t(__builtin_popcount(~fits));
    }
    return strays + strayPixelCharactersFrom(text, i, length);
}

// Windows of 32 from any start, each against the classes its start's place
// among the threes asks for; the last window overlaps the ones before.
__attribute__((target("avx2"))) bool hexLineAvx2(const uint8_t* text, size_t count) {
    const size_t length = 3 * count - 1;
    if (length < 32) return hexLineSse2(text, count);
    const __m256i low = bothLanes(hexTables.low), high = bothLanes(hexTables.high), lowBits = _mm256_set1_epi8(15);
    auto misfits = [&](size_t at) __attribute__((target("avx2"))) {
        const __m256i c = loadBytes32(text + at);
        const __m256i classes = _mm256_and_si256(_mm256_shuffle_epi8(low, _mm256_and_si256(c, lowBits)),
                                                 _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(c, 4), lowBits)));
        const __m256i fit = _mm256_and_si256(classes, loadBytes32(hexTables.expected + at % 3));
        return _mm256_cmpeq_epi8(fit, _mm256_setzero_si256());
    };
    __m256i any = misfits(length - 32);
    for (size_t i = 0; i + 32 <= length; i += 32) any = _mm256_or_si256(any, misfits(i));
    return _mm256_testz_si256(any, any);
}

// The value of each hex digit among 16 characters (other characters give junk).
__attribute__((target("avx2"), always_inline)) inline __m128i digitValues(__m128i c) {
    const __m128i letter = _mm_cmpeq_epi8(_mm_and_si128(c, _mm_set1_epi8(0x40)), _mm_set1_epi8(0x40));
    return _mm_add_epi8(_mm_and_si128(c, _mm_set1_epi8(15)), _mm_and_si128(letter, _mm_set1_epi8(9)));
}

// Shuffles taking, of the 47 characters of 16 hex bytes (read as 16 from
// 0, 16 from 16 and 16 from 31), the high digits (3i) or the low (3i + 1).
struct DigitShuffles {
    uint8_t of[2][3][16];  // [low][vector][byte]
    constexpr DigitShuffles() : of() {
        const int starts[3] = {0, 16, 31};
        for (int low = 0; low < 2; ++low)
            for (int v = 0; v < 3; ++v)
                for (int i = 0; i < 16; ++i) {
                    const int at = 3 * i + low - starts[v];
                    const bool here = at >= 0 && at < 16 && (v == 2 || 3 * i + low < starts[v + 1]);
                    of[low][v][i] = here ? uint8_t(at) : 0x80;
                }
    }
};
constexpr DigitShuffles digitShuffles;

// Sixteen hex bytes from their 47 characters.
__attribute__((target("avx2"), always_inline)) inline __m128i sixteenHexBytes(const uint8_t* text) {
    const __m128i characters[3] = {loadBytes(text), loadBytes(text + 16), loadBytes(text + 31)};
    __m128i digits[2];
    for (int low = 0; low < 2; ++low) {
        digits[low] = _mm_setzero_si128();
        for (int v = 0; v < 3; ++v)
            digits[low] = _mm_or_si128(digits[low], _mm_shuffle_epi8(characters[v], loadBytes(digitShuffles.of[low][v])));
        digits[low] = digitValues(digits[low]);
    }
    return _mm_or_si128(_mm_slli_epi16(digits[0], 4), digits[1]);
}

// 16 bytes at a time, the last 16 overlapping the ones before.
__attribute__((target("avx2"))) void readHexLineAvx2(const uint8_t* text, size_t count, uint8_t* out) {
    if (count < 16) return readHexLineOneByOne(text, count, out);
    for (size_t i = 0; i + 16 <= count; i += 16) storeBytes(out + i, sixteenHexBytes(text + 3 * i));
    if (count % 16) storeBytes(out + count - 16, sixteenHexBytes(text + 3 * (count - 16)));
}

// Each 8 characters turned end to end first, so that the compare's mask
// holds each byte's leftmost character in its highest bit.
alignas(16) constexpr uint8_t EndToEnd[16] = {7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8};

__attribute__((target("avx2"))) void pixelBytesAvx2(const uint8_t* text, uint32_t width, uint8_t* out) {
    const __m256i endToEnd = bothLanes(EndToEnd), one = _mm256_set1_epi8('1');
    uint32_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const int32_t ink = _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(loadBytes32(text + x), endToEnd), one));
        std::memcpy(out + x / 8, &ink, 4);
    }
    pixelBytesFrom(text, x, width, out);
}

// AVX-512 Byte/Word: 64 characters a vector.

// A mask of the first `count` bytes of a vector.
__mmask64 firstBytes(size_t count) { return count >= 64 ? ~__mmask64(0) : (__mmask64(1) << count) - 1; }

__attribute__((target("avx512f,avx512bw"))) __m512i allLanes(const uint8_t* sixteen) {
    return _mm512_broadcast_i32x4(loadBytes(sixteen));
}

// Each load and compare masked to the text: only the last vector's mask
// leaves characters out.
__attribute__((target("avx512f,avx512bw,popcnt"))) size_t strayPixelCharactersAvx512(const uint8_t* text,
                                                                                    size_t length) {
    const __m512i table = allLanes(pixelTable.of);
    size_t strays = 0;
    for (size_t i = 0; i < length; i += 64) {
        const __mmask64 inside = firstBytes(length - i);
        const __m512i c = _mm512_maskz_loadu_epi8(inside, text + i);
        strays += size_t(__builtin_popcountll(_mm512_mask_cmpneq_epi8_mask(inside, _mm512_shuffle_epi8(table, c), c)));
    }
    return strays;
}

// Each character's class bits that its place asks for: none where it misfits.
__attribute__((target("avx512f,avx512bw"))) bool hexLineAvx512(const uint8_t* text, size_t count) {
    const size_t length = 3 * count - 1;
    if (length < 64) return hexLineAvx2(text, count);
    const __m512i low = allLanes(hexTables.low), high = allLanes(hexTables.high), lowBits = _mm512_set1_epi8(15);
    auto fits = [&](size_t at) __attribute__((target("avx512f,avx512bw"))) {
        const __m512i c = _mm512_loadu_si512(text + at);
        const __m512i classes = _mm512_and_si512(_mm512_shuffle_epi8(low, _mm512_and_si512(c, lowBits)),
                                                 _mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(c, 4), lowBits)));
        return _mm512_and_si512(classes, _mm512_loadu_si512(hexTables.expected + at % 3));
    };
    __m512i all = fits(length - 64);
    for (size_t i = 0; i + 64 <= length; i += 64) all = _mm512_min_epu8(all, fits(i));
    return _mm512_testn_epi8_mask(all, all) == 0;
}

// The same classes over lines one after another, each load and test
// masked to the text as above.
__attribute__((target("avx512f,avx512bw,popcnt"))) size_t hexMisfitsAvx512(const uint8_t* text, size_t length) {
    const __m512i low = allLanes(hexTables.low), high = allLanes(hexTables.high), lowBits = _mm512_set1_epi8(15);
    size_t misfits = 0;
    for (size_t i = 0; i < length; i += 64) {
        const __mmask64 inside = firstBytes(length - i);
        const __m512i c = _mm512_maskz_loadu_epi8(inside, text + i);
        const __m512i classes = _mm512_and_si512(_mm512_shuffle_epi8(low, _mm512_and_si512(c, lowBits)),
                                                 _mm512_shuffle_epi8(high, _mm512_and_si512(_mm512_srli_epi16(c, 4), lowBits)));
        const __m512i fit = _mm512_and_si512(classes, _mm512_loadu_si512(hexTables.expected + i % 3));
        misfits += size_t(__builtin_popcountll(_mm512_mask_testn_epi8_mask(inside, fit, fit)));
    }
    return misfits;
}

__attribute__((target("avx512f,avx512bw"))) void pixelBytesAvx512(const uint8_t* text, uint32_t width,
                                                                  uint8_t* out) {
    const __m512i endToEnd = allLanes(EndToEnd), one = _mm512_set1_epi8('1');
    uint32_t x = 0;
    for (; x + 64 <= width; x += 64) {
        const uint64_t ink = _mm512_cmpeq_epi8_mask(_mm512_shuffle_epi8(_mm512_loadu_si512(text + x), endToEnd), one);
        std::memcpy(out + x / 8, &ink, 8);
    }
    pixelBytesFrom(text, x, width, out);
}

// AVX-512 VBMI: a line's 32 high digits and 32 low digits gathered from
// its 95 characters by one permute, the loads and the store masked to the line.
struct DigitPlaces {
    uint8_t of[64];  // the high digit of byte j at 3j, its low digit (from 32) at 3j + 1
    constexpr DigitPlaces() : of() {
        for (int j = 0; j < 32; ++j) of[j] = uint8_t(3 * j), of[32 + j] = uint8_t(3 * j + 1);
    }
};
alignas(64) constexpr DigitPlaces digitPlaces;

// Up to 32 bytes (`bytes`, 1 or more) of a hex line from their characters at `at`.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) __m256i hexBytesVbmi(const uint8_t* at, size_t bytes) {
    const size_t characters = 3 * bytes - 1;
    const __m512i first = _mm512_maskz_loadu_epi8(firstBytes(characters), at);
    const __m512i second = _mm512_maskz_loadu_epi8(characters > 64 ? firstBytes(characters - 64) : 0, at + 64);
    const __m512i c = _mm512_permutex2var_epi8(first, _mm512_load_si512(digitPlaces.of), second);
    const __mmask64 letter = _mm512_test_epi8_mask(c, _mm512_set1_epi8(0x40));
    const __m512i digits = _mm512_mask_add_epi8(_mm512_and_si512(c, _mm512_set1_epi8(15)), letter,
                                                _mm512_and_si512(c, _mm512_set1_epi8(15)), _mm512_set1_epi8(9));
    return _mm256_or_si256(_mm256_slli_epi16(_mm512_castsi512_si256(digits), 4), _mm512_extracti64x4_epi64(digits, 1));
}

__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void readHexLineVbmi(const uint8_t* text, size_t count,
                                                                           uint8_t* out) {
    for (size_t i = 0; i < count; i += 32) {
        const size_t bytes = count - i < 32 ? count - i : 32;
        const __m256i value = hexBytesVbmi(text + 3 * i, bytes);
        // A masked store is slow, and what is read next waits for it.
        if (bytes == 32) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), value);
        else _mm512_mask_storeu_epi8(out + i, firstBytes(bytes), _mm512_castsi256_si512(value));
    }
}

// Each of the 8 bytes from 8g of a vector's 32 repeated for its eight pixels.
struct PixelSpreads {
    uint8_t of[4][64];
    constexpr PixelSpreads() : of() {
        for (int g = 0; g < 4; ++g)
            for (int i = 0; i < 64; ++i) of[g][i] = uint8_t(8 * g + i / 8);
    }
};
alignas(64) constexpr PixelSpreads pixelSpreads;

// Each 32 attributes stay in a register, spread over their pixels by a
// permute; each character's compare is the mask that picks ink or paper,
// leftmost pixel in its lowest bit as in memory. Nothing goes through memory
// between the text and the pixels.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void drawRowOwnAttributesVbmi(
    const uint8_t* text, uint32_t width, const uint8_t* hexLine, RenderOptions options, uint8_t* out) {
    for (uint32_t x = 0; x < width; x += 256) {
        const size_t bytes = (width - x + 7) / 8 < 32 ? (width - x + 7) / 8 : 32;
        const __m512i attributes = _mm512_castsi256_si512(hexBytesVbmi(hexLine + 3 * (x / 8), bytes));
        for (uint32_t g = 0; g < 4 && x + 64 * g < width; ++g) {
            const uint32_t at = x + 64 * g;
            const InkAndPaper64 colours = inkAndPaperOfPixels(
                _mm512_permutexvar_epi8(_mm512_load_si512(pixelSpreads.of[g]), attributes), options, 0);
            // Masked loads and stores are slow: only the row's last pixels take them.
            if (width - at >= 64) {
                const __mmask64 ink = _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(text + at), _mm512_set1_epi8('1'));
                _mm512_storeu_si512(out + at, _mm512_mask_blend_epi8(ink, colours.paper, colours.ink));
                continue;
            }
            const __mmask64 inside = firstBytes(width - at);
            const __mmask64 ink = _mm512_mask_cmpeq_epi8_mask(inside, _mm512_maskz_loadu_epi8(inside, text + at),
                                                              _mm512_set1_epi8('1'));
            _mm512_mask_storeu_epi8(out + at, inside, _mm512_mask_blend_epi8(ink, colours.paper, colours.ink));
        }
    }
}

}  // namespace

const PaintbrushKernels sse2PaintbrushKernels = {strayPixelCharactersSse2, hexLineSse2, readHexLineOneByOne,
                                                 nullptr, pixelBytesSse2, nullptr};
const PaintbrushKernels avx2PaintbrushKernels = {strayPixelCharactersAvx2, hexLineAvx2, readHexLineAvx2,
                                                 nullptr, pixelBytesAvx2, nullptr};
const PaintbrushKernels avx512PaintbrushKernels = {strayPixelCharactersAvx512, hexLineAvx512, readHexLineAvx2,
                                                   hexMisfitsAvx512, pixelBytesAvx512, nullptr};
const PaintbrushKernels avx512VbmiPaintbrushKernels = {strayPixelCharactersAvx512, hexLineAvx512, readHexLineVbmi,
                                                       hexMisfitsAvx512, pixelBytesAvx512, drawRowOwnAttributesVbmi};

const PaintbrushKernels& bestPaintbrushKernels() {
    return cpuHasAvx512Vbmi() ? avx512VbmiPaintbrushKernels
           : cpuHasAvx512Bw() ? avx512PaintbrushKernels
           : cpuHasAvx2()     ? avx2PaintbrushKernels
                              : sse2PaintbrushKernels;
}
