#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>
#include <vector>

#include "formats/format_multitech.h"
#include "formats/format_timex_multicolor.h"
#include "formats/roughness.h"
#include "formats/select_format.h"
#include "screen_builder.h"

namespace {

TEST(Luminance, GreysOfThePaletteColours) {
    EXPECT_EQ(luminance(0x0000C0) * 0x010101u, 0x1B1B1Bu);
    EXPECT_EQ(luminance(0xC00000) * 0x010101u, 0x373737u);
    EXPECT_EQ(luminance(0x00C000) * 0x010101u, 0x6E6E6Eu);
    EXPECT_EQ(luminance(0xC0C0C0) * 0x010101u, 0xC0C0C0u);
    EXPECT_EQ(luminance(0xFFFFFFFF), 255);  // the top byte plays no part
}

// Index 1 is white (luminance 255), everything else black (0).
TEST(Roughness, HandComputedSums) {
    uint32_t colours[16] = {};
    colours[1] = 0xFFFFFF;
    struct Case {
        std::vector<std::pair<int, int>> whitePixels;
        uint32_t want;
    } cases[] = {
        {{}, 0},
        // Own right, lower (2 x 255 each) and diagonal (255) terms.
        {{{0, 0}}, 1275},
        // Only as the right, lower and diagonal neighbour of others.
        {{{255, 191}}, 1275},
        // Both: its own three terms and those of its left, upper and upper-left neighbours.
        {{{10, 10}}, 2550},
        // Top-right corner: its own lower term and its left neighbour's right term.
        {{{255, 0}}, 510 + 510},
        // Two white neighbours in a row: the pair's shared edge cancels.
        {{{10, 10}, {11, 10}}, 2550 * 2 - 510 - 255 - 255},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(PicturePixels, 0);
        for (auto [x, y] : c.whitePixels) pixels[y * 256 + x] = 1;
        EXPECT_EQ(roughness(pixels.data(), colours), c.want) << c.whitePixels.size();
    }
}

TEST(Roughness, EqualLuminanceEverywhereIsSmooth) {
    uint32_t colours[16] = {};
    colours[3] = 0x000007;  // luminance (7 + 3) / 7 = 1
    colours[4] = 0x000008;  // luminance (8 + 3) / 7 = 1
    std::vector<uint8_t> pixels = randomBytes(PicturePixels, 1);
    for (auto& p : pixels) p = 3 + (p & 1);
    EXPECT_EQ(roughness(pixels.data(), colours), 0u);
}

// Bands of paper colour, one per 24 rows, all pixels paper.
std::vector<uint8_t> bandedPicture(bool interleaved) {
    std::vector<uint8_t> bytes(12288, 0);
    for (unsigned y = 0; y < 192; ++y)
        for (unsigned c = 0; c < 32; ++c) {
            unsigned row = interleaved ? displayOffset(0, y) / 32 : y;
            bytes[6144 + row * 32 + c] = static_cast<uint8_t>((y / 24) << 3);
        }
    return bytes;
}

std::string winner(const std::vector<uint8_t>& bytes) {
    Settings settings = testSettings();
    FormatStorage storage;
    EXPECT_FALSE(failed(selectFormat(bytes.data(), bytes.size(), settings, storage)));
    const Format* f = formatIn(storage);
    if (typeid(*f) == typeid(Format_Multitech)) return "Format_Multitech";
    if (typeid(*f) == typeid(Format_TimexMulticolor)) return "Format_TimexMulticolor";
    return typeid(*f).name();
}

int32_t scoreOf(Format& format, const std::vector<uint8_t>& bytes, const Settings& settings = testSettings()) {
    format.attach(bytes.data(), bytes.size());
    int32_t score = -1;
    EXPECT_FALSE(failed(format.detect(settings, score)));
    return score;
}

TEST(MulticolorDetection, TheSmootherLayoutWins) {
    EXPECT_EQ(winner(bandedPicture(false)), "Format_Multitech");
    EXPECT_EQ(winner(bandedPicture(true)), "Format_TimexMulticolor");
}

TEST(MulticolorDetection, EqualRoughnessKeepsMultitech) {
    std::vector<uint8_t> zeros(12288, 0);
    Format_Multitech multitech;
    Format_TimexMulticolor timex;
    EXPECT_EQ(scoreOf(multitech, zeros), INT32_MAX);
    EXPECT_EQ(scoreOf(timex, zeros), INT32_MAX);
    EXPECT_EQ(winner(zeros), "Format_Multitech");

    // Every 32-byte attribute row the same: both layouts read the same strips.
    std::vector<uint8_t> rows = randomBytes(12288, 8);
    for (unsigned i = 6144 + 32; i < 12288; ++i) rows[i] = rows[6144 + (i % 32)];
    EXPECT_EQ(scoreOf(multitech, rows), scoreOf(timex, rows));
    EXPECT_LT(scoreOf(multitech, rows), INT32_MAX);
    EXPECT_EQ(winner(rows), "Format_Multitech");
}

// A softer palette than the built-in one: other greys, other roughness.
Settings userPalette() {
    Settings settings = testSettings();
    for (int i = 0; i < 16; ++i) settings.paletteColours[i] = 0x101010u * static_cast<uint32_t>(i);
    return settings;
}

TEST(MulticolorDetection, ScoreIsFromTheFirstFlashPhaseInTheUsersPalette) {
    // Score = INT32_MAX - roughness of the file's own attributes, not
    // inverted, in the first flash phase, with the given palette. Flash bits
    // on black ink: in the second phase the picture would be all black.
    std::vector<uint8_t> flashing = bandedPicture(false);
    for (size_t i = 6144; i < flashing.size(); ++i) flashing[i] |= 0x80;
    const std::vector<uint8_t> interleaved = bandedPicture(true);
    for (const Settings& settings : {testSettings(), userPalette()})
        for (const std::vector<uint8_t>* bytes : {&std::as_const(flashing), &interleaved}) {
            Format_Multitech multitech;
            Format_TimexMulticolor timex;
            for (Format* format : {static_cast<Format*>(&multitech), static_cast<Format*>(&timex)}) {
                const int32_t score = scoreOf(*format, *bytes, settings);
                std::vector<uint8_t> pixels(PicturePixels);
                uint32_t colours[256], border[8];
                int32_t count;
                format->render(pixels.data(), colours, count, border, RenderOptions{false, false, true}, settings);
                const uint32_t rough = roughness(pixels.data(), colours);
                EXPECT_GT(rough, 0u);
                EXPECT_EQ(score, INT32_MAX - static_cast<int32_t>(rough));
            }
        }
    Format_Multitech a, b;
    EXPECT_NE(scoreOf(a, flashing, userPalette()), scoreOf(b, flashing, testSettings()));
}

TEST(MulticolorRender, EachStripTakesItsOwnAttributeInGrey) {
    std::vector<uint8_t> bytes = randomBytes(12288, 21);
    Settings settings = testSettings();
    settings.bwattr = 0x3A;
    Format_Multitech multitech;
    Format_TimexMulticolor timex;
    multitech.attach(bytes.data(), bytes.size());
    timex.attach(bytes.data(), bytes.size());
    std::vector<uint8_t> pixels(PicturePixels);
    uint32_t colours[256], border[8];
    int32_t count;
    for (int bits = 0; bits < 8; ++bits) {
        RenderOptions options{bool(bits & 1), bool(bits & 2), bool(bits & 4)};
        for (bool interleaved : {false, true}) {
            const Format& format = interleaved ? static_cast<const Format&>(timex) : multitech;
            format.render(pixels.data(), colours, count, border, options, settings);
            ASSERT_EQ(count, 16);
            for (int i = 0; i < 16; ++i) EXPECT_EQ(colours[i], luminance(builtInPalette[i]) * 0x010101u);
            for (int i = 0; i < 8; ++i) EXPECT_EQ(border[i], colours[i]);
            for (unsigned y = 0; y < 192; ++y)
                for (unsigned x = 0; x < 256; ++x) {
                    unsigned row = interleaved ? displayOffset(0, y) / 32 : y;
                    uint8_t attribute = options.showAttributes ? bytes[6144 + row * 32 + x / 8] : settings.bwattr;
                    ASSERT_EQ(pixels[y * 256 + x],
                              expectedIndex(pixelSet(bytes, 0, x, y), attribute, options.invert, options.flashPhase))
                        << x << "," << y << " interleaved " << interleaved;
                }
        }
    }
}

TEST(MulticolorRender, HasFlashAndBorderHint) {
    std::vector<uint8_t> bytes(12288, 0);
    Settings settings = testSettings();
    Format_Multitech multitech;
    Format_TimexMulticolor timex;
    for (Format* f : {static_cast<Format*>(&multitech), static_cast<Format*>(&timex)}) {
        bytes[12287] = 0;
        settings.bwattr = 0x07;
        f->attach(bytes.data(), bytes.size());
        EXPECT_FALSE(f->hasFlash(RenderOptions{false, false, true}, settings));
        bytes[12287] = 0x80;
        EXPECT_TRUE(f->hasFlash(RenderOptions{false, false, true}, settings));
        EXPECT_FALSE(f->hasFlash(RenderOptions{false, false, false}, settings));
        settings.bwattr = 0x87;
        EXPECT_TRUE(f->hasFlash(RenderOptions{false, false, false}, settings));
        EXPECT_EQ(f->borderHint(), BorderHintOneField);
    }
}

}  // namespace
