// The Next's pictures, ZX Evolution's SXG and the small layouts, each
// against the formula of its layout written out here, pixel by pixel; and
// which layout a file's extension chooses where sizes collide.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <typeinfo>
#include <vector>

#include "container_files.h"
#include "formats/format_attributes_only.h"
#include "formats/format_bsp.h"
#include "formats/format_chr.h"
#include "formats/format_font.h"
#include "formats/format_sam.h"
#include "formats/format_stl.h"
#include "formats/format_gigascreen.h"
#include "formats/format_next.h"
#include "formats/format_standard.h"
#include "formats/format_sxg.h"
#include "formats/format_timex_hires.h"
#include "formats/attributed_format.h"
#include "formats/select_format.h"
#include "rgb_picture.h"
#include "screen_builder.h"

namespace {

// These differ in the first two flags alone: invert, then the flash phase. Tests of layouts
// without flash loop over the first two constants and leave the third out.
const RenderOptions plain{false, false, true}, inverted{true, false, true}, flashing{false, true, true};

// Whether the class takes the bytes as its layout.
bool accepts(Format& format, const std::vector<uint8_t>& bytes, const Settings& settings) {
    // The score starts at zero and detect has to raise it, so a format that leaves it untouched
    // counts as a refusal. The format stays attached to the bytes on return; the SXG test depends
    // on this when it asks for the border colour straight after.
    format.attach(bytes.data(), bytes.size());
    int32_t score = 0;
    format.detect(settings, score);
    return score > 0;
}

// A 9-bit colour RRRGGGBBB, each 3-bit level scaled to 0-255 and rounded.
uint32_t rgbOf9Bits(unsigned c) {
    // Worked values: level 3 is 109.3 and gives 109, level 4 is 145.7 and gives 146. Cutting the
    // fraction off instead of rounding would make level 4 one too dark.
    auto level = [](unsigned v) { return uint32_t(std::lround(v * 255.0 / 7)); };
    return level(c >> 6 & 7) << 16 | level(c >> 3 & 7) << 8 | level(c & 7);
}
// An 8-bit RRRGGGBB colour: the missing blue bit set when either blue bit is.
uint32_t rgbOf8Bits(unsigned c) { return rgbOf9Bits(c << 1 | ((c & 3) ? 1 : 0)); }

// Random palette entries of two bytes whose second holds only the blue bit and the priority flag.
std::vector<uint8_t> nextBytes(size_t size, uint32_t seed, size_t paletteAt, unsigned paletteBytes, bool nineBits) {
    // The whole file is random, pixels and palette alike, so a pixel read from the wrong offset is
    // very likely to show a different colour.
    std::vector<uint8_t> bytes = randomBytes(size, seed);
    // The mask 0x81 keeps bits 0 and 7. Without it nearly every random palette would have one of
    // bits 1-6 set in some second byte, and the format would refuse the file, as the test below
    // checks.
    if (nineBits)
        for (unsigned i = 1; i < paletteBytes; i += 2) bytes[paletteAt + i] &= 0x81;
    return bytes;
}

struct NextCase {
    const char* name;
    Format& format;
    size_t size;
    int32_t width, height;  // shown
    size_t paletteAt;
    unsigned entries;
    bool nineBits;
    // The stored index of shown pixel (x, y).
    std::function<unsigned(const std::vector<uint8_t>&, int, int)> index;
    // Pixels whose bytes must read as 16-colour pairs: random runs along the rows.
    bool nibbleRuns = false;
};

// 640x256 pixels of 16 colours in runs of 1 to 8 along each row, stored in
// columns of bytes, the left pixel of each byte in its high nibble, from `at` on.
void storeNibbleRuns(std::vector<uint8_t>& bytes, size_t at, uint32_t seed) {
    TestRandom random{seed};
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 640;) {
            const unsigned colour = random.next() & 15, run = 1 + random.next() % 8;
            for (unsigned i = 0; i < run && x < 640; ++i, ++x) {
                uint8_t& byte = bytes[at + size_t(x / 2) * 256 + y];
                byte = x % 2 ? uint8_t((byte & 0xF0) | colour) : uint8_t((byte & 0x0F) | colour << 4);
            }
        }
}

TEST(NextPictures, EveryLayoutPixelByPixel) {
    Format_NextLayer2 layer2;
    Format_NextLayer2PaletteFirst nxi;
    Format_NextLayer2Palette8 sl2Palette8;
    Format_NextLayer2Palette9 sl2Palette9;
    Format_Next320 wide;
    Format_Next320Palette8 wide8;
    Format_Next320Palette9 wide9;
    Format_Next320PaletteFirst wideFirst;
    Format_Next640 hires;
    Format_Next640Palette8 hires8;
    Format_Next640Palette9 hires9;
    Format_Next640PaletteFirst hiresFirst;
    Format_NextLoRes lores;
    Format_NextLoResPalette9 lores9;
    auto rows = [](size_t at) { return [at](const std::vector<uint8_t>& b, int x, int y) -> unsigned { return b[at + y * 256 + x]; }; };
    auto columns = [](size_t at) {
        return [at](const std::vector<uint8_t>& b, int x, int y) -> unsigned { return b[at + x * 256 + y]; };
    };
    auto nibbles = [](size_t at) {
        return [at](const std::vector<uint8_t>& b, int x, int y) -> unsigned {
            const uint8_t byte = b[at + (x / 2) * 256 + y / 2];
            return x % 2 ? byte & 15 : byte >> 4;
        };
    };
    auto loresIndex = [](const std::vector<uint8_t>& b, int x, int y) -> unsigned { return b[(y / 2) * 128 + x / 2]; };
    const NextCase cases[] = {
        {"256x192", layer2, 49152, 256, 192, 0, 0, false, rows(0)},
        {"256x192 9-bit palette first", nxi, 49664, 256, 192, 0, 256, true, rows(512)},
        {"256x192 8-bit palette after", sl2Palette8, 49408, 256, 192, 49152, 256, false, rows(0)},
        {"256x192 9-bit palette after", sl2Palette9, 49664, 256, 192, 49152, 256, true, rows(0)},
        {"320x256", wide, 81920, 320, 256, 0, 0, false, columns(0)},
        {"320x256 8-bit palette", wide8, 82176, 320, 256, 81920, 256, false, columns(0)},
        {"320x256 9-bit palette", wide9, 82432, 320, 256, 81920, 256, true, columns(0)},
        {"320x256 9-bit palette first", wideFirst, 82432, 320, 256, 0, 256, true, columns(512)},
        {"640x256", hires, 81920, 640, 512, 0, 0, false, nibbles(0), true},
        {"640x256 8-bit palette", hires8, 81936, 640, 512, 81920, 16, false, nibbles(0)},
        {"640x256 9-bit palette", hires9, 81952, 640, 512, 81920, 16, true, nibbles(0)},
        {"640x256 9-bit palette first", hiresFirst, 81952, 640, 512, 0, 16, true, nibbles(32)},
        {"LoRes", lores, 12288, 256, 192, 0, 0, false, loresIndex},
        {"LoRes 9-bit palette", lores9, 12800, 256, 192, 12288, 256, true, loresIndex},
    };
    const Settings settings = testSettings();
    for (const NextCase& c : cases) {
        const unsigned paletteBytes = c.entries * (c.nineBits ? 2 : 1);
        std::vector<uint8_t> bytes = nextBytes(c.size, unsigned(c.size) + c.entries, c.paletteAt, paletteBytes, c.nineBits);
        if (c.nibbleRuns) storeNibbleRuns(bytes, 0, unsigned(c.size));
        auto colour = [&](unsigned index) {
            if (c.entries == 0) return rgbOf8Bits(index);
            if (!c.nineBits) return rgbOf8Bits(bytes[c.paletteAt + index]);
            return rgbOf9Bits(bytes[c.paletteAt + 2 * index] << 1 | (bytes[c.paletteAt + 2 * index + 1] & 1));
        };
        for (RenderOptions options : {plain, inverted}) {
            const RgbPicture got = renderRgb(c.format, bytes, options, settings);
            ASSERT_EQ(got.width, c.width) << c.name;
            ASSERT_EQ(got.height, c.height) << c.name;
            expectPixels(got, [&](int x, int y) {
                return colour(c.index(bytes, x, y)) ^ (options.invert ? 0xFFFFFFu : 0u);
            }, std::string(c.name) + (options.invert ? " inverted" : ""));
        }
        EXPECT_FALSE(c.format.hasFlash(plain, settings)) << c.name;
        // A second byte with more than the blue bit and the flag is no 9-bit palette.
        for (int bit = 1; c.nineBits && bit < 7; ++bit) {
            std::vector<uint8_t> notPalette = bytes;
            notPalette[c.paletteAt + 2 * (c.entries - 1) + 1] |= uint8_t(1 << bit);
            EXPECT_FALSE(accepts(c.format, notPalette, settings)) << c.name << " bit " << bit;
        }
        EXPECT_FALSE(accepts(c.format, std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), settings))
            << c.name << " a byte short";
    }
}

// 81920 bytes stored in columns of 256, pixel (x, y) of a picture `width`
// wide (320 at 8 bits, 640 at 4, the left pixel of a byte in its high nibble).
Bytes wideLayer2(int width, const std::function<unsigned(int, int)>& pixel) {
    Bytes bytes(81920, 0);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < 256; ++y) {
            const unsigned value = pixel(x, y);
            if (width == 320)
                bytes[size_t(x) * 256 + y] = uint8_t(value);
            else
                bytes[size_t(x / 2) * 256 + y] |= uint8_t(x % 2 ? value & 15 : value << 4);
        }
    return bytes;
}

// A smooth scene of three channels, 0 to 1, at a point of the 320x256
// screen: waves, a disc and a box, each channel its own.
double scene(double x, double y, int channel) {
    double v = 0.5 + 0.25 * std::sin(x / 37 + channel) + 0.25 * std::cos(y / 23 - 0.7 * channel);
    if ((x - 100 - 40 * channel) * (x - 100 - 40 * channel) + (y - 128) * (y - 128) < 3000) v = 1 - v / 2;
    if (x > 200 + 5 * channel && x < 260 && y > 40 && y < 90) v = 0.1 * channel;
    return std::min(std::max(v, 0.0), 0.999);
}

// Without a palette 81920 bytes are 320x256 at 8 bits unless they read as
// pairs of 16-colour pixels: smooth, noisy and dithered pictures of both
// kinds; pictures both readings fit (noise, bytes whose nibbles are always
// equal, noise on black) stay 320x256.
TEST(NextPictures, SixteenColoursWithoutAPaletteAreToldByTheirPixels) {
    TestRandom random{811};
    auto noise = [&](double amount) { return amount * (random.next() / 127.5 - 1); };
    auto level = [](double v, int levels) { return int(std::min(std::max(v, 0.0), 0.999) * levels); };
    // RRRGGGBB from the scene, each channel moved by up to `amount`.
    auto colour = [&](double amount) {
        return [&, amount](int x, int y) -> unsigned {
            return unsigned(level(scene(x, y, 0) + noise(amount), 8) << 5 | level(scene(y, x, 1) + noise(amount), 8) << 2 |
                            level(scene(x + y, x - y, 2) + noise(amount), 4));
        };
    };
    // 16 levels of one channel; 640 pixels span the screen's 320.
    auto grey = [&](double amount) {
        return [&, amount](int x, int y) -> unsigned { return unsigned(level(scene(x / 2.0, y, 0) + noise(amount), 16)); };
    };
    auto ordered = [&](int x, int y) -> unsigned {
        const int bayer[2][2] = {{0, 2}, {3, 1}};
        const double v = scene(x / 2.0, y, 1) * 15, threshold = (bayer[y % 2][x % 2] + 0.5) / 4;
        return unsigned(std::min(15, int(v) + (v - int(v) > threshold)));
    };
    // About one pixel in 20 a speck, from a hash of its place: 0 for none,
    // else the hash, whose top byte is free for the speck's colour.
    auto speck = [](int x, int y) -> uint32_t {
        uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
        h ^= h >> 13;
        h *= 0x5BD1E995u;
        h ^= h >> 15;
        return h % 20 ? 0 : h | 1;
    };
    // Glyphs of 5x7 pixels in 8x10 cells, ink 15 on paper 1.
    auto text = [&](int x, int y) -> unsigned {
        const uint32_t glyph = uint32_t(x / 8) * 2654435761u ^ uint32_t(y / 10) * 40503u;
        const int bit = (y % 10) * 5 + x % 8;
        return x % 8 < 5 && y % 10 < 7 && ((glyph >> (bit % 31)) & (glyph >> ((bit + 7) % 31)) & 1) ? 15 : 1;
    };
    const struct {
        const char* what;
        int width;
        std::function<unsigned(int, int)> pixel;
        bool sixteenColours;
    } cases[] = {
        {"256 colours, smooth", 320, colour(0), false},
        {"256 colours, noisy", 320, colour(0.05), false},
        {"256 colours, very noisy", 320, colour(0.5), false},
        {"256 colours, a grey ramp of indexes with noise", 320,
         [&](int x, int y) -> unsigned { return unsigned(level(scene(x, y, 2) + noise(0.2), 256)); }, false},
        {"256 colours, the default palette's greys", 320,
         [&](int x, int y) -> unsigned {
             const uint8_t greys[8] = {0x00, 0x24, 0x49, 0x6D, 0x92, 0xB6, 0xDB, 0xFF};
             return greys[level(scene(x, y, 1) + noise(0.05), 8)];
         }, false},
        {"256 colours, four flat ones, each beside itself", 320,
         [&](int x, int y) -> unsigned {
             const double v = scene(x, y, 0);
             return v < 0.3 ? 0x00 : v < 0.5 ? 0x33 : v < 0.7 ? 0xF0 : 0xFF;
         }, false},
        {"black and white: every byte's nibbles equal", 320,
         [&](int x, int y) -> unsigned { return scene(x, y, 0) > 0.5 ? 0xFF : 0x00; }, false},
        {"noise on black", 320, [&](int x, int y) -> unsigned { return x / 40 % 2 || y / 40 % 2 ? 0 : random.next(); }, false},
        {"noise", 320, [&](int, int) -> unsigned { return random.next(); }, false},
        // Only black is used often enough to weigh: one colour beside itself tells nothing.
        {"256 colours, black with rare specks of any", 320, [&](int x, int y) -> unsigned { return speck(x, y) >> 24; },
         false},
        // Colour 5 is used often enough to weigh, but only as a right pixel: never beside itself.
        {"256 colours, black with rare specks whose low nibble is 5", 320,
         [&](int x, int y) -> unsigned {
             const uint32_t h = speck(x, y);
             const unsigned high = 1 + (h >> 24) % 14;
             return h ? (high < 5 ? high : high + 1) << 4 | 5 : 0;
         }, false},
        // Half the colours used agree with themselves: not three in four.
        {"256 colours, two flat ones and a dither of two others", 320,
         [&](int x, int y) -> unsigned {
             const double v = scene(x, y, 0);
             return v < 0.35 ? 0x00 : v < 0.7 ? 0x33 : (x + y) % 2 ? 0x12 : 0x21;
         }, false},
        {"16 colours, smooth", 640, grey(0), true},
        {"16 colours, noisy", 640, grey(0.05), true},
        {"16 colours, noisier", 640, grey(0.1), true},
        {"16 colours, ordered dither", 640, ordered, true},
        {"16 colours, text", 640, text, true},
        {"16 colours, noise", 640, [&](int, int) -> unsigned { return random.next() & 15; }, false},
    };
    const Settings settings = testSettings();
    for (const auto& c : cases) {
        const Bytes bytes = wideLayer2(c.width, c.pixel);
        FormatStorage storage;
        ASSERT_FALSE(failed(selectNamedFormat(bytes.data(), bytes.size(), settings, "sl2", storage))) << c.what;
        const std::type_info& chosen = typeid(*formatIn(storage));
        EXPECT_EQ(chosen, c.sixteenColours ? typeid(Format_Next640) : typeid(Format_Next320)) << c.what;
        formatIn(storage)->detach();
    }
}

// A palette file beside a picture without one of its own: its entries
// replace the default ones it has, by the file's size; a picture with its
// own palette keeps it; 64 bytes (ULAplus) and implausible 9-bit pairs are
// no Next palette.
TEST(NextPictures, APaletteFileBesideThePicture) {
    // Each case renders the same pixels with a different palette file beside them, so a difference
    // in the colours can come from that file alone.
    const Settings settings = testSettings();
    const Bytes pixels = randomBytes(49152, 70);
    auto pairs = [](size_t count, uint32_t seed) {
        Bytes b = randomBytes(count, seed);
        // An odd count works too: for 513 the loop masks offsets 1 to 511 and leaves byte 512
        // random, as the extra byte after the last pair.
        for (size_t i = 1; i < count; i += 2) b[i] &= 0x81;
        return b;
    };
    const struct {
        const char* what;
        Bytes file;
        // Zero means the file has to be ignored entirely, so the picture keeps its default
        // colours.
        unsigned entries;  // taken from the file
        bool nineBits;
    } cases[] = {
        {".nxp of 512", pairs(512, 71), 256, true},
        {".npl of 513", pairs(513, 72), 256, true},
        {".npl of 261 (130 pairs and a byte)", pairs(261, 73), 130, true},
        {"8-bit colours, 256 bytes", randomBytes(256, 74), 256, false},
        {"16 8-bit colours", randomBytes(16, 75), 16, false},
        {"a ULAplus palette, though its bytes could be pairs", pairs(64, 76), 0, false},
        {"pairs with bit 1 set", [&] { Bytes b = pairs(512, 77); b[301] |= 0x02; return b; }(), 0, false},
        {"pairs with bit 6 set", [&] { Bytes b = pairs(512, 77); b[301] |= 0x40; return b; }(), 0, false},
        {"larger than any", pairs(514, 78), 0, false},
    };
    for (const auto& c : cases) {
        // A new format for each case, so a palette accepted earlier cannot hide that the present
        // file was refused.
        Format_NextLayer2 format;
        format.attach(pixels.data(), pixels.size());
        ASSERT_TRUE(format.takesNeighbourPalette());
        // The palette is offered after the picture is attached and before it is rendered.
        format.useNeighbourPalette(c.file.data(), static_cast<uint32_t>(c.file.size()));
        expectPixels(renderRgb(format, pixels, plain, settings), [&](int x, int y) {
            const unsigned index = pixels[y * 256 + x];
            // Entries the file lacks keep their defaults. In the 261-byte case index 129 comes
            // from bytes 258 and 259, while index 130 is already a default colour and byte 260
            // goes unused.
            if (index >= c.entries) return rgbOf8Bits(index);
            if (!c.nineBits) return rgbOf8Bits(c.file[index]);
            return rgbOf9Bits(c.file[2 * index] << 1 | (c.file[2 * index + 1] & 1));
        }, c.what);
    }
    // Neither of the last two formats is given any bytes: the answer depends on the kind of layout
    // and not on a picture.
    Format_NextLayer2PaletteFirst own;
    EXPECT_FALSE(own.takesNeighbourPalette());
    Format_Standard standard;
    EXPECT_FALSE(standard.takesNeighbourPalette());
}

// The checkerboard's odd squares show the ink: the eye mixes the two.
TEST(AttributesOnly, InkOnTheOddSquaresOfEachCell) {
    // 768 bytes are 24 rows of 32 attributes and no bitmap at all, which is why the picture has to
    // make up its own pattern of ink and paper.
    const std::vector<uint8_t> bytes = randomBytes(768, 768);
    const Settings settings = testSettings();
    Format_AttributesOnly format;
    for (RenderOptions options : {plain, inverted, flashing}) {
        expectPixels(renderRgb(format, bytes, options, settings), [&](int x, int y) {
            // One attribute covers 8x8 pixels: pixel (17, 10) uses byte 1 * 32 + 2 = 34.
            const uint8_t a = bytes[(y / 8) * 32 + x / 8];
            // An odd square is treated as a set pixel, so inversion and flash swap ink and paper
            // just as they do on a normal screen.
            return builtInPalette[expectedIndex((x + y) % 2 == 1, a, options.invert, options.flashPhase)];
        }, "invert " + std::to_string(options.invert) + " flash " + std::to_string(options.flashPhase));
    }
    EXPECT_TRUE(format.hasFlash(plain, settings));
    // 0x38 is black ink on white paper with the flash bit clear. One flashing cell would be enough
    // for a yes, so all 768 have to be steady for a no.
    std::vector<uint8_t> steady(768, 0x38);
    format.attach(steady.data(), steady.size());
    EXPECT_FALSE(format.hasFlash(plain, settings));
}

// Two hi-res screens with their port bytes, mixed: each pixel the mean of
// its two colours, bright ink of bits 3-5 and the complement as paper.
TEST(HiResGigascreen, EachPixelTheMeanOfItsTwoScreens) {
    // Twice 12289: each screen is two bitmaps of 6144 bytes and then its port byte.
    std::vector<uint8_t> bytes = randomBytes(24578, 24578);
    // 0x0E shifted right by 3 is 1, and 0xD0 gives 26, of which the low three bits are 2. The
    // papers are therefore 6 and 5. Other bits are set in both bytes to show that they do not
    // reach the colour.
    bytes[12288] = 0x0E;  // ink 1
    bytes[24577] = 0xD0;  // ink 2
    const Settings settings = testSettings();
    Format_HiResGigascreen format;
    for (RenderOptions options : {plain, inverted}) {
        const RgbPicture got = renderRgb(format, bytes, options, settings);
        ASSERT_EQ(got.width, 512);
        ASSERT_EQ(got.height, 384);
        expectPixels(got, [&](int x, int y) {
            uint32_t colours[2];
            for (int screen = 0; screen < 2; ++screen) {
                const size_t base = screen * 12289;
                const unsigned ink = (bytes[base + 12288] >> 3) & 7;
                const unsigned column = x / 8;  // 64 bytes a line: left bitmap even, right odd
                const size_t at = base + (column % 2) * 6144 + displayOffset((column / 2) * 8, y / 2);
                // Comparing with the invert flag flips the bit, which swaps ink and paper within
                // this screen before the two screens are mixed.
                const bool set = ((bytes[at] >> (7 - x % 8)) & 1) != options.invert;
                colours[screen] = builtInPalette[8 + (set ? ink : 7 - ink)];
            }
            return mixColours(colours[0], colours[1]);
        }, options.invert ? "inverted" : "plain");
    }
    // The border takes the mixed papers, 7 - 1 = 6 and 7 - 2 = 5. It is asked for after the
    // inverted render and still has to be the uninverted paper.
    EXPECT_EQ(format.borderHint(), int32_t(mixColours(builtInPalette[8 + 6], builtInPalette[8 + 5])));
}

// The Next's hi-res screen without the port byte: black ink on white paper.
TEST(NextHiRes, BlackOnWhiteWithoutAPortByte) {
    const std::vector<uint8_t> bytes = randomBytes(12288, 12288);
    const Settings settings = testSettings();
    Format_NextHiRes format;
    const RgbPicture got = renderRgb(format, bytes, plain, settings);
    ASSERT_EQ(got.width, 512);
    expectPixels(got, [&](int x, int y) {
        const unsigned column = x / 8;
        // The same interleaving as in the mixed hi-res screens, but with one screen and no port
        // byte to step over.
        const size_t at = (column % 2) * 6144 + displayOffset((column / 2) * 8, y / 2);
        return builtInPalette[(bytes[at] >> (7 - x % 8)) & 1 ? 8 : 15];
    }, "shr");
    // The border follows the paper, here the fixed bright white.
    EXPECT_EQ(format.borderHint(), int32_t(builtInPalette[15]));
}

// Builds a header of seven bytes (signature, columns, rows, bytes per cell) and just as many
// random cell bytes as it promises. Invalid values are written as given, so the refusal cases can
// use it too. The signature needs at least four characters.
std::vector<uint8_t> chrFile(const char* signature, uint8_t columns, uint8_t rows, uint8_t cellBytes, uint32_t seed) {
    std::vector<uint8_t> bytes = randomBytes(7 + size_t(columns) * rows * cellBytes, seed);
    for (int i = 0; i < 4; ++i) bytes[i] = uint8_t(signature[i]);
    bytes[4] = columns;
    bytes[5] = rows;
    bytes[6] = cellBytes;
    return bytes;
}

// Cells in reading order, eight pixel rows each, then the attribute; a cell
// of 18 bytes is two such cells mixed.
TEST(ChrPictures, CellsInReadingOrder) {
    Settings settings = testSettings();
    // Cells of 8 bytes carry no attribute and take this one: ink 7 on paper 1.
    settings.bwattr = 0x0F;
    Format_Chr format;
    // 37 columns: a run of 32 cells decoded as a screen's row, and five alone.
    const int columns = 37;
    // 8 is a bitmap alone, 9 adds an attribute, and 18 is two cells of 9, one for each screen.
    for (uint8_t cellBytes : {8, 9, 18}) {
        const std::vector<uint8_t> bytes = chrFile("CHR$", columns, 3, cellBytes, cellBytes);
        for (RenderOptions options : {plain, inverted, flashing}) {
            const RgbPicture got = renderRgb(format, bytes, options, settings);
            ASSERT_EQ(got.width, 8 * columns);
            ASSERT_EQ(got.height, 24);
            expectPixels(got, [&](int x, int y) {
                // Cells follow the seven header bytes. With 9 bytes a cell, pixel (9, 8) is in
                // cell 1 * 37 + 1 = 38, which starts at 7 + 342 = 349.
                const size_t cell = 7 + size_t((y / 8) * columns + x / 8) * cellBytes;
                uint32_t colours[2];
                for (unsigned screen = 0; screen < (cellBytes == 18 ? 2u : 1u); ++screen) {
                    const size_t at = cell + 9 * screen;
                    const uint8_t a = cellBytes == 8 ? settings.bwattr : bytes[at + 8];
                    const bool bit = (bytes[at + y % 8] >> (7 - x % 8)) & 1;
                    // Inversion and flash act on each screen with its own attribute, before the
                    // mix; doing it afterwards would give other colours when the two attributes
                    // differ.
                    colours[screen] = builtInPalette[expectedIndex(bit, a, options.invert, options.flashPhase)];
                }
                return cellBytes == 18 ? mixColours(colours[0], colours[1]) : colours[0];
            }, "cell bytes " + std::to_string(cellBytes));
        }
    }
}

// Only an attribute's bit 7 makes a cell flash: one cell's of many, either
// screen's of an 18-byte cell; pixel bytes and other bits never; cells of 8
// bytes flash as the black-and-white attribute says.
TEST(ChrPictures, WhichBytesMakeThePictureFlash) {
    auto steady = [](uint8_t cellBytes) {
        std::vector<uint8_t> bytes = chrFile("chr$", 5, 3, cellBytes, 44);
        for (size_t cell = 7; cell < bytes.size(); cell += cellBytes) {
            for (unsigned screen = 0; screen < (cellBytes == 18 ? 2u : 1u); ++screen) {
                for (unsigned line = 0; line < 8; ++line) bytes[cell + 9 * screen + line] |= 0x80;
                if (cellBytes != 8) bytes[cell + 9 * screen + 8] &= 0x7F;
            }
        }
        return bytes;
    };
    auto with = [&](uint8_t cellBytes, size_t cell, unsigned byteInCell, uint8_t bits) {
        std::vector<uint8_t> bytes = steady(cellBytes);
        bytes[7 + cell * cellBytes + byteInCell] |= bits;
        return bytes;
    };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint8_t bwattr;
        bool flashes;
    } cases[] = {
        {"9-byte cells, every pixel byte's bit 7 set", steady(9), 0x38, false},
        {"9-byte cells, the last cell's attribute flashing", with(9, 14, 8, 0x80), 0x38, true},
        {"9-byte cells, the first cell's attribute flashing", with(9, 0, 8, 0x80), 0x38, true},
        {"9-byte cells, an attribute bright and every ink and paper", with(9, 7, 8, 0x7F), 0x38, false},
        {"9-byte cells, a steady file with a flashing bwattr", steady(9), 0xB8, false},
        {"18-byte cells, the second screen's attribute flashing", with(18, 6, 17, 0x80), 0x38, true},
        {"18-byte cells, the first screen's attribute flashing", with(18, 14, 8, 0x80), 0x38, true},
        {"18-byte cells, steady", steady(18), 0x38, false},
        {"8-byte cells, a flashing bwattr", steady(8), 0xB8, true},
        {"8-byte cells, a steady bwattr", steady(8), 0x38, false},
    };
    Settings settings = testSettings();
    for (const auto& c : cases) {
        settings.bwattr = c.bwattr;
        Format_Chr format;
        ASSERT_TRUE(accepts(format, c.bytes, settings)) << c.what;
        EXPECT_EQ(format.hasFlash(plain, settings), c.flashes) << c.what;
        EXPECT_EQ(format.hasFlash({false, false, false}, settings), (c.bwattr & 0x80) != 0)
            << c.what << ": without attributes the black-and-white one decides";
    }
}

// The first two rows are accepted, showing that the signature's case does not matter. The others
// each break one rule: the signature, the cell size, the dimensions, or a length that must match
// the header exactly.
TEST(ChrPictures, WhatIsRefused) {
    const Settings settings = testSettings();
    const struct {
        std::vector<uint8_t> bytes;
        bool accepted;
        const char* what;
    } cases[] = {
        {chrFile("chr$", 2, 2, 9, 1), true, "lower case"},
        {chrFile("cHr$", 2, 2, 18, 1), true, "mixed case"},
        {chrFile("chr%", 2, 2, 9, 1), false, "no signature"},
        {chrFile("chr$", 2, 2, 10, 1), false, "ten bytes a cell"},
        {chrFile("chr$", 0, 2, 9, 1), false, "no columns"},
        {[] { auto b = chrFile("chr$", 2, 2, 9, 1); b.push_back(0); return b; }(), false, "a byte too many"},
        {[] { auto b = chrFile("chr$", 2, 2, 9, 1); b.pop_back(); return b; }(), false, "a byte short"},
        {std::vector<uint8_t>{'c', 'h', 'r', '$', 1, 1}, false, "header cut"},
    };
    for (const auto& c : cases) {
        Format_Chr format;
        EXPECT_EQ(accepts(format, c.bytes, settings), c.accepted) << c.what;
    }
}

// An SXG file: header, palette words, pixel rows.
std::vector<uint8_t> sxgFile(uint8_t kind, uint16_t width, uint16_t height, unsigned entries, size_t rowBytes,
                             uint32_t seed) {
    // Random bytes first, then the header over them. The row length is a separate argument,
    // because the header states a width and not how many bytes a row really has.
    std::vector<uint8_t> bytes = randomBytes(16 + 2 * entries + rowBytes * height, seed);
    // Numbers are stored low byte first. The palette's length in bytes is at 14 and 15: 256
    // entries make 512, stored as 0 and 2, the high byte being entries >> 7. Byte 5 is the
    // background index, here 3.
    const uint8_t header[16] = {0x7F, 'S', 'X', 'G', 2, 3, 0, kind, uint8_t(width), uint8_t(width >> 8),
                                uint8_t(height), uint8_t(height >> 8), 2, 0, uint8_t(2 * entries), uint8_t(entries >> 7)};
    std::copy(header, header + 16, bytes.begin());
    return bytes;
}

uint32_t sxgColour(uint16_t word) {
    const unsigned r = word >> 10 & 31, g = word >> 5 & 31, b = word & 31;
    // With bit 15 set, each 5-bit level is multiplied by 8, so the brightest is 248 and not 255.
    if (word & 0x8000) return r << 19 | g << 11 | b << 3;
    // With bit 15 clear, the levels run from 0 to 24 and anything above counts as 24. Level 12
    // gives 127, since the division drops the half, and level 31 gives 255.
    auto level = [](unsigned v) { return std::min(v, 24u) * 255 / 24; };
    return level(r) << 16 | level(g) << 8 | level(b);
}

TEST(SxgPictures, RowsOfIndexesIntoTheFilesPalette) {
    const Settings settings = testSettings();
    const struct {
        const char* what;
        uint8_t kind;
        uint16_t width, height;
        unsigned entries;
        size_t rowBytes;
        // This differs from the width in one case: 21 pixels need 11 bytes a row, but the file has
        // 10, so the last column is dropped and 20 are shown. The header is the same as for whole
        // rows; only the file's length tells them apart, 90 pixel bytes against 99.
        int32_t shownWidth;
    } cases[] = {
        {"256 colours", 2, 37, 11, 256, 37, 37},
        {"16 colours, even width", 1, 20, 9, 16, 10, 20},
        {"16 colours, odd width, whole rows", 1, 21, 9, 16, 11, 21},
        {"16 colours, odd width, the last column missing", 1, 21, 9, 16, 10, 20},
        {"a short palette: the rest black", 2, 16, 16, 21, 16, 16},
    };
    for (const auto& c : cases) {
        const std::vector<uint8_t> bytes = sxgFile(c.kind, c.width, c.height, c.entries, c.rowBytes, c.width);
        auto colour = [&](unsigned index) {
            // An index past the stored entries is black and must not read on into the pixel rows,
            // which follow the palette directly.
            return index < c.entries ? sxgColour(uint16_t(bytes[16 + 2 * index] | bytes[17 + 2 * index] << 8)) : 0u;
        };
        Format_Sxg format;
        for (RenderOptions options : {plain, inverted}) {
            const RgbPicture got = renderRgb(format, bytes, options, settings);
            ASSERT_EQ(got.width, c.shownWidth) << c.what;
            ASSERT_EQ(got.height, c.height) << c.what;
            expectPixels(got, [&](int x, int y) {
                const uint8_t* row = bytes.data() + 16 + 2 * c.entries + y * c.rowBytes;
                // In 16 colours the high half of the byte is the left pixel, so an even x takes
                // the upper four bits.
                const unsigned index = c.kind == 2 ? row[x] : x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
                return colour(index) ^ (options.invert ? 0xFFFFFFu : 0u);
            }, c.what);
        }
        EXPECT_EQ(format.borderHint(), int32_t(colour(3))) << c.what << ": the background, index 3";
        // With 256 entries no one-byte index can lie past the palette, so the check below has
        // nothing to test.
        if (c.entries == 256) continue;
        std::vector<uint8_t> pastPalette = bytes;
        // The entry count is the first index past the palette: 16 or 21 here.
        pastPalette[5] = static_cast<uint8_t>(c.entries);
        ASSERT_TRUE(accepts(format, pastPalette, settings)) << c.what;
        EXPECT_EQ(format.borderHint(), 0) << c.what << ": a background past the palette is black";
    }
}

TEST(SxgPictures, WhatIsRefused) {
    const Settings settings = testSettings();
    auto with = [](size_t at, uint8_t value) {
        std::vector<uint8_t> b = sxgFile(2, 8, 4, 16, 8, 9);
        b[at] = value;
        return b;
    };
    const struct {
        std::vector<uint8_t> bytes;
        const char* what;
    } cases[] = {
        {with(0, 0x7E), "signature"},
        {with(3, 'g'), "signature's last letter"},
        {with(6, 1), "packed"},
        {with(7, 3), "neither 16 nor 256 colours"},
        {with(8, 0), "no width"},
        {with(10, 0), "no height"},
        {with(11, 9), "taller than any screen"},
        {[&] { Bytes b = with(14, 33); b.push_back(0); return b; }(), "a palette of odd length"},
        {with(15, 3), "a palette past 256 entries and the file"},
        {with(10, 5), "rows past the end"},
        {[] { auto b = sxgFile(2, 8, 4, 16, 8, 9); b.resize(15); return b; }(), "header cut"},
        {[] {  // a palette of 32 entries from 17 to the file's end (80), the pixels one past it
             auto b = sxgFile(2, 8, 4, 16, 8, 9);
             b[12] = 3;
             b[14] = uint8_t(b.size() + 1 - 16);
             return b;
         }(), "pixels one past the end"},
    };
    for (const auto& c : cases) {
        Format_Sxg format;
        EXPECT_FALSE(accepts(format, c.bytes, settings)) << c.what;
    }
    // The signature and what follows of a header cut anywhere, each in a
    // buffer of its own size (a read past it is one past the allocation).
    const std::vector<uint8_t> whole = sxgFile(2, 8, 4, 16, 8, 9);
    for (size_t size = 4; size < 16; ++size) {
        const std::vector<uint8_t> cut(whole.begin(), whole.begin() + size);
        Format_Sxg format;
        EXPECT_FALSE(Format_Sxg::mayTake(cut.data(), cut.size())) << size << " bytes";
        EXPECT_FALSE(accepts(format, cut, settings)) << size << " bytes";
    }
}

// A .bsp border stream of two kinds of line, and the colour it gives each
// border pixel: lines of three runs (24 pixels, a counted 10, then the rest)
// and, every fourth line, a run of 88 pixels that the screen's sides cut
// short, then the rest of a full line.
struct BspBorder {
    Bytes stream;
    // Gives a palette index, and is meaningful outside the screen's 256x192 field alone; callers
    // have to leave that field out.
    std::function<uint8_t(int, int)> colour;  // of border pixel (x, y), before the screen's field
};

// Writes the stream and the formula for its colours side by side. Both use the same expressions
// for a and b, so a change to one has to be made in the other. The salt shifts the colours, so two
// borders can be told apart.
BspBorder bspBorder(unsigned salt) {
    BspBorder border;
    for (int y = 0; y < 304; ++y) {
        const bool screenLine = y >= 64 && y < 256;
        // A line beside the screen has two stretches of 64 pixels, left and right; a line above or
        // below it is one stretch of 384.
        for (int s = 0; s < (screenLine ? 2 : 1); ++s) {
            const uint8_t a = uint8_t((y + s + salt) % 8), b = uint8_t((y + 3 * s + 5 + salt) % 8);
            if (y % 4 == 3) {
                // Beside the screen the 88 pixels already overrun the 64 of the stretch, so no
                // second byte is written there. On a full line they leave 296 pixels for b.
                border.stream.push_back(uint8_t(31 << 3 | a));
                if (!screenLine) border.stream.push_back(b);  // n = 0: the rest of the line
            } else {
                // The upper five bits of a byte say how long the run is, the lower three give its
                // colour. The count 5 stands for 10 pixels, and the last byte has zero above its
                // colour, so it fills the rest. For y = 1, s = 0, salt 0 the bytes are 0x11, 0x0E,
                // 5, 7.
                border.stream.insert(border.stream.end(), {uint8_t(2 << 3 | a), uint8_t(1 << 3 | b), 5, uint8_t((a + b) % 8)});
            }
        }
    }
    // The salt is captured by value because the function object is returned and used after this
    // call ends.
    border.colour = [salt](int x, int y) {
        const bool screenLine = y >= 64 && y < 256;
        // The right stretch starts at x = 320 and its runs are counted from there; on a full line
        // the offset is x itself.
        const int s = screenLine && x >= 320 ? 1 : 0, offset = x - (s ? 320 : 0);
        const uint8_t a = uint8_t((y + s + salt) % 8), b = uint8_t((y + 3 * s + 5 + salt) % 8);
        if (y % 4 == 3) return offset < 88 ? a : b;
        return offset < 24 ? a : offset < 34 ? b : uint8_t((a + b) % 8);
    };
    return border;
}

Bytes bspFile(uint8_t config, uint8_t borders, const std::vector<Bytes>& parts) {
    Bytes file = {'b', 's', 'p', config, 0, borders};
    // The header is padded to 70 bytes, so the first part starts at offset 70.
    file.resize(70, ' ');
    for (const Bytes& part : parts) file.insert(file.end(), part.begin(), part.end());
    return file;
}

TEST(BspPictures, ScreensAndBorderStreams) {
    const Bytes first = randomBytes(6912, 990), second = randomBytes(6912, 991);
    const BspBorder one = bspBorder(0), two = bspBorder(3);
    // Bit 7 of the configuration stands for two screens, bit 6 for border streams. With both set,
    // the first part is two bytes for the second stream's place, filled in below once the first
    // stream's length is known.
    Bytes twoBordered = bspFile(0xC0, 0, {{0, 0}, first, second, one.stream, two.stream});
    const size_t secondStream = 72 + 2 * 6912 + one.stream.size();
    // The place counts from the start of the file, low byte first. The first stream has 1640
    // bytes, so it is 72 + 13824 + 1640 = 15536, stored as 0xB0 and 0x3C.
    twoBordered[70] = uint8_t(secondStream), twoBordered[71] = uint8_t(secondStream >> 8);
    const Settings settings = testSettings();
    const struct {
        const char* what;
        Bytes file;
        unsigned screens;
        bool bordered;
    } cases[] = {
        {"one screen", bspFile(0x00, 0x2B, {first, Bytes(10, 0)}), 1, false},
        {"two screens", bspFile(0x80, 0x2B, {first, second}), 2, false},
        {"one screen in its border", bspFile(0x40, 0, {first, one.stream}), 1, true},
        {"two screens in their borders", twoBordered, 2, true},
    };
    for (const auto& c : cases) {
        Format_Bsp format;
        for (RenderOptions options : {plain, inverted}) {
            const RgbPicture got = renderRgb(format, c.file, options, settings);
            ASSERT_EQ(got.width, c.bordered ? 384 : 256) << c.what;
            expectPixels(got, [&](int x, int y) {
                // The bordered picture is 384x304: 64 pixels left, right and above, and 48 below
                // the screen.
                const int left = c.bordered ? 64 : 0, top = c.bordered ? 64 : 0;
                uint32_t colours[2];
                for (unsigned s = 0; s < c.screens; ++s) {
                    const Bytes& screen = s ? second : first;
                    if (x >= left && x < left + 256 && y >= top && y < top + 192) {
                        const int px = x - left, py = y - top;
                        const uint8_t a = screen[cellAttributeOffset(px, py)];
                        colours[s] = builtInPalette[expectedIndex(pixelSet(screen, 0, px, py), a, options.invert, false)];
                    } else {
                        // The border keeps its colours when the picture is inverted; the invert
                        // flag is applied to the screen's own pixels alone.
                        colours[s] = builtInPalette[(s ? two : one).colour(x, y)];
                    }
                }
                return c.screens == 2 ? mixColours(colours[0], colours[1]) : colours[0];
            }, c.what);
        }
        // The border byte 0x2B holds the first screen's colour in its low three bits, 3, and the
        // second's in the next three, 5. A single screen uses the first.
        const uint32_t stated = c.screens == 2 ? mixColours(builtInPalette[3], builtInPalette[5]) : builtInPalette[3];
        if (!c.bordered) {
            EXPECT_EQ(format.borderHint(), int32_t(stated)) << c.what;
        }
    }
}

// A counted run of no count fills the rest of its stretch, as a run of
// count 0 does.
TEST(BspPictures, ACountOfNoneFillsTheStretch) {
    Bytes file = bspFile(0x40, 0, {randomBytes(6912, 993)});
    for (int y = 0; y < 304; ++y)
        for (int side = 0; side < (y >= 64 && y < 256 ? 2 : 1); ++side) file.insert(file.end(), {uint8_t(1 << 3 | y % 8), 0});
    Format_Bsp format;
    const RgbPicture got = renderRgb(format, file, plain, testSettings());
    ASSERT_EQ(got.width, 384);
    // Steps of 37 reach lines above, beside and below the screen. The first and last pixels of a
    // line belong to two different stretches beside the screen and to one stretch elsewhere.
    for (int y = 0; y < 304; y += 37) {
        EXPECT_EQ(got.rgb[size_t(y) * 384], builtInPalette[y % 8]) << y;
        EXPECT_EQ(got.rgb[size_t(y) * 384 + 383], builtInPalette[y % 8]) << y;
    }
}

TEST(BspPictures, WhatIsRefused) {
    const Bytes screen = randomBytes(6912, 992);
    const BspBorder border = bspBorder(1);
    Bytes short1 = border.stream;
    // The last line, 303, is of the kind with two bytes. Without the second, its run of 88 is
    // there but the other 296 pixels have no colour.
    short1.pop_back();
    Bytes counted = border.stream;  // the last line's count byte missing
    const Settings settings = testSettings();
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"no signature", [&] { Bytes b = bspFile(0, 0, {screen}); b[0] = 'B'; return b; }()},
        {"the signature alone", Bytes{'b', 's', 'p'}},
        {"a screen cut", bspFile(0x00, 0, {Bytes(screen.begin(), screen.end() - 1)})},
        {"two screens and more", bspFile(0x80, 0, {screen, screen, {0}})},
        {"two screens, the second cut", bspFile(0x80, 0, {screen, Bytes(screen.begin(), screen.end() - 1)})},
        {"a border stream ending early", bspFile(0x40, 0, {screen, short1})},
        {"a count past the end", bspFile(0x40, 0, {screen, Bytes(counted.begin(), counted.end() - 2)})},
        {"the second stream past the end", [&] {
             // The place 0xFFFF is 65535, far beyond the 15536 bytes of this file.
             Bytes b = bspFile(0xC0, 0, {{0xFF, 0xFF}, screen, screen, border.stream});
             return b;
         }()},
    };
    for (const auto& c : cases) {
        Format_Bsp format;
        EXPECT_FALSE(accepts(format, c.file, settings)) << c.what;
    }
}

// The layout chosen for a size: by content, then where sizes collide by the
// file's extension; a size no layout has is refused. A Next picture's
// palette is where the extension puts it (.nxi first, .sl2 and .slr after
// the pixels) unless its second bytes say that it is none there.
TEST(LayoutSelection, TheExtensionDecidesWhereSizesCollide) {
    const Settings settings = testSettings();
    const struct {
        size_t size;
        const char* extension;
        const std::type_info* chosen;  // null: refused
        // Random bytes with a plausible 9-bit palette of this many bytes
        // here, and none elsewhere; without one, zero bytes.
        size_t paletteAt = 0;
        unsigned paletteBytes = 0;
        bool nibbleRuns = false;  // 640x256 pixels of 16 colours in runs, as the bytes
    } cases[] = {
        {12288, "", &typeid(Format_Multitech)},
        {12288, "slr", &typeid(Format_NextLoRes)},
        {12288, "shr", &typeid(Format_NextHiRes)},
        {12288, "shc", &typeid(Format_TimexMulticolor)},
        {12288, "scr", &typeid(Format_Multitech)},
        {49664, "", &typeid(Format_NextLayer2PaletteFirst)},
        {49664, "nxi", &typeid(Format_NextLayer2PaletteFirst)},
        {49664, "sl2", &typeid(Format_NextLayer2Palette9)},
        {49152, "nxi", &typeid(Format_NextLayer2)},
        {49408, "", &typeid(Format_NextLayer2Palette8)},
        {81920, "sl2", &typeid(Format_Next320)},
        {81936, "", &typeid(Format_Next640Palette8)},
        {81952, "", &typeid(Format_Next640Palette9)},
        {82176, "", &typeid(Format_Next320Palette8)},
        {82432, "", &typeid(Format_Next320Palette9)},
        {81952, "nxi", &typeid(Format_Next640PaletteFirst)},
        {82432, "nxi", &typeid(Format_Next320PaletteFirst)},
        {81952, "sl2", &typeid(Format_Next640Palette9)},
        {82432, "sl2", &typeid(Format_Next320Palette9)},
        {12800, "slr", &typeid(Format_NextLoResPalette9)},
        {12800, "", nullptr},
        {81920, "", &typeid(Format_Next320)},
        {81920, "", &typeid(Format_Next640), 0, 0, true},
        {81920, "sl2", &typeid(Format_Next640), 0, 0, true},
        {49664, "", &typeid(Format_NextLayer2Palette9), 49152, 512},
        {49664, "nxi", &typeid(Format_NextLayer2Palette9), 49152, 512},
        {49664, "bin", &typeid(Format_NextLayer2Palette9), 49152, 512},
        {49664, "sl2", &typeid(Format_NextLayer2PaletteFirst), 0, 512},
        {49664, "sl2", nullptr, 0, 2},  // only the first pair plausible: no palette at either place
        {81952, "", &typeid(Format_Next640PaletteFirst), 0, 32},
        {81952, "nxi", &typeid(Format_Next640Palette9), 81920, 32},
        {82432, "", &typeid(Format_Next320PaletteFirst), 0, 512},
        {82432, "nxi", &typeid(Format_Next320Palette9), 81920, 512},
        {12800, "slr", nullptr, 0, 512},
        {768, "atr", &typeid(Format_AttributesOnly)},
        {768, "ch8", &typeid(Format_Font8)},  // a font of 96 characters
        {768, "ch4", &typeid(Format_Font4)},
        {6912, "ch6", &typeid(Format_Font6)},  // a font, whatever else its size would be
        {6928, "ssx", &typeid(Format_SamScreen)},
        {6928, "", nullptr},
        {3072, "stl", &typeid(Format_Stl)},
        {3072, "", nullptr},
        {768, "", nullptr},
        {24578, "", &typeid(Format_HiResGigascreen)},
        {12289, "shr", &typeid(Format_TimexHiRes)},
        {6912, "slr", &typeid(Format_Standard)},
        {49665, "nxi", nullptr},
        {12287, "slr", nullptr},
    };
    for (const auto& c : cases) {
        // Zero bytes: every 9-bit palette plausible, and no multicolour layout beats another by content.
        std::vector<uint8_t> bytes(c.size, 0);
        if (c.paletteBytes) bytes = nextBytes(c.size, unsigned(c.size + c.paletteAt), c.paletteAt, c.paletteBytes, true);
        if (c.nibbleRuns) storeNibbleRuns(bytes, 0, 820);
        FormatStorage storage;
        const Status status = selectNamedFormat(bytes.data(), bytes.size(), settings, c.extension, storage);
        const std::string what = std::to_string(c.size) + " ." + c.extension + " palette at " +
                                 std::to_string(c.paletteAt) + (c.nibbleRuns ? " 16-colour runs" : "");
        if (!c.chosen) {
            EXPECT_TRUE(failed(status)) << what;
            continue;
        }
        ASSERT_FALSE(failed(status)) << what;
        EXPECT_EQ(typeid(*formatIn(storage)), *c.chosen) << what;
        formatIn(storage)->detach();
    }
}

}  // namespace
